/*
 * Turns free texts and file bytes into words that fit on a recording's line, and back. The
 * encoding side accepts any bytes; the decoding side is strict and returns nothing at the first
 * thing that breaks the form. Nothing is kept between calls, and isPlainFileName judges a name by
 * its characters alone, without looking at the disk.
 */
#include "platform/desktop/RecordingCodec.h"

#include <charconv>
#include <cstdio>

namespace platform {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kMaxFileName = 64;

// Gives -1 outside the alphabet. '=' is outside it too, which is how base64Decode turns down
// padding in a wrong place.
int sextet(char c) {
    const size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

std::string escape(std::string_view text) {
    std::string out;
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and count as below ' ';
    // unsigned, it passes through unescaped.
    for (unsigned char c : text) {
        if (c == '%' || c <= ' ' || c == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < ' ' || c == 0x7f)
            return std::nullopt;
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // from_chars stops at the first character that is not hex without an error, so "%2g" is
        // caught only by ptr falling short.
        if (ec != std::errc() || ptr != text.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

std::string base64Encode(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const size_t n = size - i < 3 ? size - i : 3;
        uint32_t group = uint32_t{data[i]} << 16;
        if (n > 1)
            group |= uint32_t{data[i + 1]} << 8;
        if (n > 2)
            group |= data[i + 2];
        // n bytes give n + 1 characters and '=' fills the rest: the single byte 0x4D makes the
        // group 0x4D0000, sextets 19 and 16, so "TQ==".
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3f] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may be padded, by one or two: "TQ==" has padding 2 and yields one
        // byte. "T===" also counts 2, then fails in sextet.
        const size_t padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int v = k < 4 - padding ? sextet(text[i + k]) : 0;
            if (v < 0)
                return std::nullopt;
            group = group << 6 | static_cast<uint32_t>(v);
        }
        out.push_back(static_cast<uint8_t>(group >> 16));
        if (padding < 2)
            out.push_back(static_cast<uint8_t>(group >> 8));
        if (padding < 1)
            out.push_back(static_cast<uint8_t>(group));
    }
    return out;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileName || name[0] == '.')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

} // namespace platform
