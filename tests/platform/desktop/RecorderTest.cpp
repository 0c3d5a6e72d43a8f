/*
 * Runs a recorder against a real file in a temporary folder and reads that file back after each
 * event. The recorder picks up input from the shared event dispatcher as it is queued, while steps
 * and lifecycle changes are told to it directly. The tests also cover its end, by finish() or by
 * destruction, and files that can't be opened or written.
 */
#include "platform/desktop/Recorder.h"

#include "engine/input/EventDispatcher.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string readFile(const std::string& path) {
    // Binary, so the bytes are compared as they stand. A file that can't be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RecorderTest : public ::testing::Test {
protected:
    // Belongs to the fixture, so the folder outlives a recorder held in a test's body.
    TempDir dir_{"dk-recorder"};
};

// A kill leaves what was written: every line is in the file before the next thing happens, with
// no buffer of ours to lose, and what is there reads back.
TEST_F(RecorderTest, EachLineIsInTheFileTheMomentItHappens) {
    const std::string path = dir_ / "play.txt";
    std::string error;
    platform::RecordingHeader header;
    header.seed = 42;
    header.settings = {{"isSound", 1LL}};
    auto recorder = platform::Recorder::create(path, header, error);
    ASSERT_TRUE(recorder) << error;
    // The header is there before any input or step, so even a run killed at once leaves it behind.
    const std::string head = readFile(path);
    EXPECT_EQ(head, platform::formatHeader(header));

    // The dispatcher is shared, and nothing is dispatched before the file is read: queueing alone
    // must write the line.
    auto& input = engine::EventDispatcher::get();
    input.queueTouchBegan(0, {10, 20});
    EXPECT_EQ(readFile(path), head + "touch began 0 10 20\n");
    recorder->step(1.0 / 60);
    input.queueKeyReleased(engine::KeyCode::Back);
    recorder->lifecycle(true);
    EXPECT_EQ(readFile(path),
              head + "touch began 0 10 20\nstep 0.016666666666666666\nkey released back\nbackground\n");

    // Without its end the recording still parses without an error and is only marked incomplete.
    // Its four lines are the touch, the step, the key and the background.
    const auto cut = platform::parseRecording(readFile(path), path);
    ASSERT_EQ(cut.error, "");
    EXPECT_FALSE(cut.recording.complete);
    EXPECT_EQ(cut.recording.lines.size(), 4u);
    recorder->finish();
    EXPECT_TRUE(platform::parseRecording(readFile(path), path).recording.complete);

    // Gone, it hears the input no more.
    recorder.reset();
    const std::string done = readFile(path);
    input.queueTouchEnded(0, {10, 20});
    EXPECT_EQ(readFile(path), done);
    // Empties the shared queue, so the input queued here doesn't reach a later test.
    input.dispatchPending();
}

TEST_F(RecorderTest, AFileThatCannotBeWrittenIsSaidAndTheRecordingStops) {
    std::string error;
    // The folders above the file don't exist, and create() must fail rather than make them.
    EXPECT_FALSE(platform::Recorder::create(dir_ / "no/such/folder/play.txt", {}, error));
    EXPECT_NE(error.find("cannot write the recording " + dir_ / "no/such/folder/play.txt: "),
              std::string::npos)
        << error;

    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    error.clear();
    // /dev/full opens normally but refuses each write for lack of space, so this reaches the
    // failure of writing, where the path above fails at opening.
    EXPECT_FALSE(platform::Recorder::create("/dev/full", {}, error)) << "not even its header fits";
    EXPECT_EQ(error, "cannot write the recording /dev/full");
}

} // namespace
