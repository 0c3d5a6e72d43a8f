/*
 * Checks that a screen capture writes the drawn frame to a file and reports back once, on a later
 * step. The fixture runs a scene whose left half is orange and makes the renderer the Director's
 * scene drawer. Each test asks for a capture and steps the Director twice: the first step draws
 * and writes, the second delivers the callback.
 */
#include "GlTest.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/system/Log.h"

#include <optional>

using engine::Director;
using engine::Image;

namespace {

class CaptureTest : public GlTest {
protected:
    // The base set-up comes first because it has to provide the renderer used here.
    void SetUp() override {
        GlTest::SetUp();
        Director::get().setVisibleSize({kSize, kSize});
        Director::get().setSceneDrawer(renderer.get());
        auto scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({255, 128, 0}, 255, {32, 64}));
        Director::get().runWithScene(scene);
    }
    void TearDown() override {
        Director::get().reset();
        // The Director was given a plain pointer to the renderer, so it is cleared before the base
        // class tears down.
        Director::get().setSceneDrawer(nullptr);
        GlTest::TearDown();
    }
    struct Result {
        bool ok;
        std::string path;
    };
};

TEST_F(CaptureTest, WritesTheDrawnFrameThenCallsBackOnTheNextStep) {
    // Empty until the callback runs, which tells "not called yet" apart from "called with a
    // failure".
    std::optional<Result> result;
    renderer->captureScreen("Screenshot1.png", [&](bool ok, const std::string& path) {
        result = {ok, path};
    });
    Director::get().step(1.0 / 60);
    EXPECT_FALSE(result) << "the callback waits for the main thread's next turn";
    EXPECT_TRUE(engine::Files::get().exists(dir / "Screenshot1.png"));
    Director::get().step(1.0 / 60);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->path, dir / "Screenshot1.png");

    Image shot = Image::fromFile(result->path);
    ASSERT_EQ(shot.width(), kSize);
    ASSERT_EQ(shot.height(), kSize);
    // The orange layer is 32 wide, so x 10 lies in it and x 50 beyond it.
    EXPECT_TRUE(near(shot.pixel(10, 10), {255, 128, 0, 255}));
    EXPECT_TRUE(near(shot.pixel(50, 10), {0, 0, 0, 255}));

    result.reset();
    Director::get().step(1.0 / 60);
    EXPECT_FALSE(result) << "one capture, one callback";
}

// Headless tests step without drawing; a capture the game asks for still gets its frame, or its
// callback (and whatever the game waits on) never comes.
TEST_F(CaptureTest, ACaptureDrawsItsFrameWhileDrawingIsOff) {
    Director::get().setDrawingEnabled(false);
    std::optional<Result> result;
    renderer->captureScreen("Screenshot2.png", [&](bool ok, const std::string& path) {
        result = {ok, path};
    });
    Director::get().step(1.0 / 60);
    Director::get().step(1.0 / 60);
    // Restored before the assertion, which would leave the test early and keep drawing off.
    Director::get().setDrawingEnabled(true);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_TRUE(near(Image::fromFile(result->path).pixel(10, 10), {255, 128, 0, 255}));
}

TEST_F(CaptureTest, AFileThatCannotBeWrittenReportsFailure) {
    engine::setLogToStderr(false);
    std::optional<Result> result;
    renderer->captureScreen("no-such-folder/Screenshot1.png", [&](bool ok, const std::string& path) {
        result = {ok, path};
    });
    Director::get().step(1.0 / 60);
    Director::get().step(1.0 / 60);
    engine::setLogToStderr(true);
    ASSERT_TRUE(result);
    // A failed write still brings the callback, with the full path it tried.
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->path, dir / "no-such-folder/Screenshot1.png");
}

} // namespace
