// The promotion feeds as they arrive from the network: the game list and the posters.
#include "game/promo/Feeds.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    promo::loadGameList(text);
    for (int turn = 0; turn <= 6; ++turn)
        promo::readPoster(text, turn, turn % 2);
    return 0;
}
