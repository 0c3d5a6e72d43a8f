/*
 * Keeps one installed opener and either runs an exit at once or hands it over to that opener,
 * reading the gate setting afresh on each call.
 */
#include "game/app/Gate.h"

#include "engine/storage/Settings.h"
#include "game/app/Config.h"
#include "game/app/Keys.h"

namespace {
GateOpener& opener() {
    static GateOpener installed;
    return installed;
}
} // namespace

bool isParentalGate() {
    return parentalGateForRun || engine::Settings::get().getBool(keys::parentalGate);
}

void setGateOpener(GateOpener o) {
    opener() = std::move(o);
}

void throughGate(std::function<void()> leave) {
    if (!isParentalGate() || !opener()) {
        leave();
        return;
    }
    opener()(std::move(leave));
}
