// Links the game asks to open: only a web link may come out, as a browser opens it, and a link is
// openable exactly when it comes out.
#include "game/app/LinkFilter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string link = links::asWebLink(input);
    if (links::isOpenable(input) != !link.empty())
        std::abort();
    // Schemes are case-blind: "HTTP://" goes as it is.
    std::transform(link.begin(), link.end(), link.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!link.empty() && link.rfind("http://", 0) != 0 && link.rfind("https://", 0) != 0)
        std::abort();
    for (unsigned char c : link)
        if (c <= ' ' || c == 0x7f)
            std::abort();
    return 0;
}
