// The title screen's new-game feed as it arrives from the network. Whatever the document, a
// feed that is refused leaves the stored icon link as it was, and one that is taken leaves the
// last element's icon link there.
#include "engine/system/Json.h"
#include "game/app/Globals.h"
#include "game/promo/Feeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Not a link any feed sends: a refused feed must leave it in place.
constexpr const char* kUntouched = "untouched";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    webStrIconURL1[1] = kUntouched;
    const bool taken = promo::loadNewGame(text);
    if (!taken) {
        if (webStrIconURL1[1] != kUntouched)
            __builtin_trap();
        return 0;
    }
    // Read back as the feed was read: a taken feed is an object within the nesting limit.
    rapidjson::Document doc;
    if (!engine::parseJson(doc, text))
        __builtin_trap();
    const auto& games = doc["singlegame"];
    const std::string expected = games.Empty() ? kUntouched : games[games.Size() - 1]["icon"].GetString();
    if (webStrIconURL1[1] != expected)
        __builtin_trap();
    return 0;
}
