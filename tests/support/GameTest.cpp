/*
 * Builds on the engine fixture and hands the host over to the global slot, keeping only a borrowed
 * pointer; teardown empties the slot first, then drops that pointer.
 */
#include "tests/support/GameTest.h"

#include "game/app/Globals.h"
#include "game/launch/Launch.h"

namespace testsupport {

void GameTest::SetUp() {
    EngineTest::SetUp();
    resetGlobals();
    installScenes();
    auto host = std::make_unique<RecordingHost>();
    host_ = host.get();
    setHost(std::move(host));
}

void GameTest::TearDown() {
    setHost(nullptr);
    host_ = nullptr;
    EngineTest::TearDown();
    resetGlobals();
}

} // namespace testsupport
