// Text handed to Java: any bytes become well-formed UTF-16.
#include "platform/android/Utf16.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text =
        platform::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate needs a low one right after it: D83D DE00 passes and is skipped as a
        // pair, while D83D at the end aborts. A low one met here has no partner.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                std::abort();
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            std::abort();
        }
    }
    return 0;
}
