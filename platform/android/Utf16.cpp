/*
 * Converts text between UTF-8 and UTF-16, replacing what is malformed with U+FFFD so that neither
 * direction can fail. utf8ToUtf16 takes one sequence at a time, with secondByteRange judging its
 * second byte and continuation the later ones. utf16ToUtf8 joins surrogate pairs into code points
 * and hands each to appendUtf8, which spells out the bytes. No state is kept between calls.
 */
#include "platform/android/Utf16.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Bytes after the lead look like 10xxxxxx, so the top two bits decide.
bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The range the second byte of a sequence may take: narrower than 80..BF after the lead bytes
// that could otherwise spell an overlong form, a surrogate or a code point past U+10FFFF.
void secondByteRange(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
}

} // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes (four bytes become two units), so the
    // buffer does not grow again.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length;
        char32_t code;
        // C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF. They fall
        // to the last branch with the stray continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Take as many bytes as still fit a valid sequence; a shortfall replaces what was taken.
        unsigned char low, high;
        secondByteRange(lead, low, high);
        int taken = 1;
        // For E2 82 41, E2 asks for three bytes, 82 fits and 41 does not: taken is 2, one U+FFFD
        // goes out, and the next round reads 41 as the letter A.
        while (taken < length && i + taken < utf8.size()) {
            auto c = static_cast<unsigned char>(utf8[i + taken]);
            bool fits = taken == 1 ? (c >= low && c <= high) : continuation(c);
            if (!fits)
                break;
            code = (code << 6) | (c & 0x3F);
            ++taken;
        }
        i += taken;
        if (taken < length) {
            out.push_back(kReplacement);
        } else if (code < 0x10000) {
            out.push_back(static_cast<char16_t>(code));
        } else {
            // U+1F600 leaves 0xF600 here: its upper bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
    }
    return out;
}

namespace {
// Writes one code point in one to four bytes: U+20AC becomes E2 82 AC. Nothing is checked here, so
// the caller must have replaced lone surrogates already.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}
} // namespace

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The low half has been used up with the high one; without this step it would come out
            // again as a U+FFFD.
            ++i;
        } else {
            appendUtf8(out, high || low ? kReplacement : unit);
        }
    }
    return out;
}

} // namespace platform
