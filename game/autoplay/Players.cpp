/*
 * Finds the script for a screen by matching the layer's runtime class against a fixed table, and
 * turns that class into readable text for messages.
 */
#include "game/autoplay/Players.h"

#include "engine/core/Node.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/screens/LastScreen.h"
#include "game/screens/Splash.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace {

// One row a screen, keyed by its layer's class. Each later screen adds its row and its file.
const Player kPlayers[] = {
    {&typeid(Splash), "Splash", &playSplash},
    {&typeid(Donut_Level1), "Donut_Level1", &playStep1},
    {&typeid(Donut_Level2), "Donut_Level2", &playStep2},
    {&typeid(Donut_Level3), "Donut_Level3", &playStep3},
    {&typeid(Donut_Level4), "Donut_Level4", &playStep4},
    {&typeid(LastScreen), "LastScreen", &playLastScreen},
};

} // namespace

const Player* playerFor(const engine::Node& layer) {
    // The match is on the exact dynamic type, so a layer of a class derived from a listed one
    // finds no row.
    for (const Player& p : kPlayers)
        if (*p.screen == typeid(layer))
            return &p;
    return nullptr;
}

std::string screenName(const engine::Node& layer) {
    const char* mangled = typeid(layer).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    // The returned string copies the text before `plain` frees it; if demangling fails, the raw
    // type name serves.
    return status == 0 && plain ? plain.get() : mangled;
}
