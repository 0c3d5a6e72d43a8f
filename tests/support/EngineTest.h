#pragma once

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The fixture every screen test stands on: a headless director of a chosen size stepping a
// fixed 1/60 s, a fresh writable folder with its own settings, the asset pack on the search
// path, recording audio on game time, a seeded random source, and records of log lines,
// opened links and message boxes. Points are world points (from the bottom-left corner), as
// the game places its nodes.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override;
    void TearDown() override;

    // Sets the visible size; call before building the scene under test.
    void useSize(float width, float height);

    // Draws the scene in the frames that follow, into a headless screen of the visible size.
    // Off by default: most tests need no pixels, and drawing costs real time.
    void enableDrawing();
    // Steps one frame drawn, then turns drawing off again: a picture costs one drawn frame (and
    // the redraws of that moment a group drawn whole needs to show, Renderer::beginWhole).
    void drawOneFrame();
    // Draws one frame and writes it as <folder>/<name>_<width>x<height>.png, at the visible size.
    bool shootScreen(const std::string& folder, const std::string& name);
    // The screen as the last drawn frame left it.
    engine::Image screen();
    // Writes the last drawn frame as PNG; used to look at a screen by eye.
    bool saveScreenshot(const std::string& path);

    void frames(int n);
    void runFor(double seconds);

    void press(engine::Vec2 p);
    // Moves the pressed finger to p in `steps` frames.
    void moveTo(engine::Vec2 p, int steps = 5);
    void release();
    void tap(engine::Vec2 p);
    void backKey();

    engine::RecordingAudio& audio() { return *audio_; }
    const std::vector<std::string>& logLines() const { return logLines_; }
    bool logged(const std::string& text) const;
    const std::vector<std::string>& openedUrls() const { return urls_; }
    struct Box {
        std::string message, title;
    };
    const std::vector<Box>& messageBoxes() const { return boxes_; }
    const std::string& writablePath() const { return dir_->path(); }

private:
    engine::Vec2 toView(engine::Vec2 world) const;

    engine::RecordingAudio* audio_ = nullptr;
    std::vector<std::string> logLines_;
    std::vector<std::string> urls_;
    std::vector<Box> boxes_;
    // A fresh writable folder for each test, gone with everything in it when the test ends. Made
    // in SetUp and gone in TearDown, not with the fixture: a test that tears down and sets up
    // again (MonkeyTest's cases) starts from an empty folder.
    std::optional<TempDir> dir_;
    int sink_ = 0;
    engine::Vec2 finger_;
};

} // namespace testsupport
