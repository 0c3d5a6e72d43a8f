#pragma once

#include "tests/support/EngineTest.h"
#include "tests/support/RecordingHost.h"

namespace testsupport {

// The fixture of the game's tests: the engine fixture, the globals at their load values, the
// real screens behind ScreenManager, and a recording host (offline unless the test connects it).
class GameTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingHost& recordingHost() { return *host_; }

private:
    RecordingHost* host_ = nullptr;
};

} // namespace testsupport
