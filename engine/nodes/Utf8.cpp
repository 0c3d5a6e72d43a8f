/*
 * Decodes in one pass; a bad sequence costs only its first byte and decoding resumes at the next:
 * E2 82 41 drops two bytes and still gives 0x41.
 */
#include "engine/nodes/Utf8.h"

namespace engine {

void decodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80             ? 1
                     : (b & 0xE0) == 0xC0 ? 2
                     : (b & 0xF0) == 0xE0 ? 3
                     : (b & 0xF8) == 0xF0 ? 4
                                          : 0;
        if (len == 0 || i + len > s.size()) {
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len && ok; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The least code point for each length rejects overlong forms: C0 80 decodes to 0, below
        // 0x80. Surrogates and values past 0x10FFFF go too.
        constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

} // namespace engine
