// Links the game asks to open: only a web link may come out, and it comes out as one argument.
#include "game/app/LinkFilter.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string link = links::asWebLink(std::string(reinterpret_cast<const char*>(data), size));
    if (!link.empty() && link.rfind("http://", 0) != 0 && link.rfind("https://", 0) != 0)
        std::abort();
    return 0;
}
