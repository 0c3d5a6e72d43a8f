/*
 * Runs step 4 through to the last screen while the test plays the host's part in the reward video.
 * The loop steps Autoplay and the game together, notices the video request in the recording host
 * and calls back into the game 3 s of game time later. Afterwards it checks the report, the
 * setting the reward leaves and the size of the saved photograph.
 */
#include "tests/support/GameTest.h"
#include "tests/support/Shots.h"

#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Settings.h"
#include "game/app/HostCalls.h"
#include "game/app/Keys.h"
#include "game/autoplay/Autoplay.h"
#include "game/cooking/step4/Donut_Level4.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using engine::Director;

// Whole numbers, so they go into folder and test names without a cast and compare directly with
// the photograph's size.
struct Shape {
    int width, height;
};

class PlayStep4Test : public testsupport::GameTest, public ::testing::WithParamInterface<Shape> {
protected:
    void TearDown() override {
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        GameTest::TearDown();
    }
};

// From step 4 to the end of the run, as the program plays it; the recording host watches the
// video it is asked for and rewards it 3 s later, as the desktop host's stand-in does. With
// DK_SHOTS=<folder> the shots of the step are written there, drawn at the shape's size.
TEST_P(PlayStep4Test, DecoratesPhotographsAndEatsTheDonutThenEndsOnTheFinalScreen) {
    const Shape shape = GetParam();
    useSize(static_cast<float>(shape.width), static_cast<float>(shape.height));
    const std::string shots = testsupport::shotsFolder();
    Autoplay::Setup setup;
    if (!shots.empty()) {
        enableDrawing();
        // One folder for each shape keeps the file names as they are. It is made here, before the
        // run can ask for a shot.
        setup.shotsDir = shots + "/" + std::to_string(shape.width) + "x" + std::to_string(shape.height);
        std::filesystem::create_directories(setup.shotsDir);
        setup.capture = [this](const std::string& path) { return saveScreenshot(path); };
    }
    Director::get().runWithScene(Donut_Level4::createScene());
    frames(1);
    Autoplay autoplay(setup);
    // Below 0 no video has been asked for, above 0 it is the time the reward is due, and 0 means
    // it has been given.
    double rewardAt = -1;
    for (int i = 0; i < static_cast<int>(120 / kFrame) && !autoplay.finished(); ++i) {
        autoplay.beforeStep();
        frames(1);
        autoplay.afterStep();
        if (rewardAt < 0 && recordingHost().count("loadAdcolony_Reward") == 1)
            rewardAt = Director::get().time() + 3;
        // A request seen at 40 s is rewarded on the first frame at or after 43 s. Setting 0 then
        // fails both tests, so the reward is given once although the request count stays at 1.
        if (rewardAt > 0 && Director::get().time() >= rewardAt) {
            HostCalls::myCppFunction();
            rewardAt = 0;
        }
    }

    ASSERT_TRUE(autoplay.finished());
    EXPECT_EQ(autoplay.exitStatus(), 0) << autoplay.report();
    EXPECT_NE(autoplay.report().find("finished in LastScreen"), std::string::npos) << autoplay.report();
    EXPECT_EQ(recordingHost().count("loadAdcolony_Reward"), 1);
    EXPECT_TRUE(engine::Settings::get().getBool(keys::V4VC_PlayVideo(111))) << "the first pattern's key";
    const engine::Image photo = engine::Image::fromFile(writablePath() + "RenderedImage.jpg");
    // The photograph has the shape's own size, so 1080 x 1920 must not come out at 768 x 1024.
    EXPECT_EQ(photo.width(), shape.width);
    EXPECT_EQ(photo.height(), shape.height);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlayStep4Test, ::testing::Values(Shape{768, 1024}, Shape{1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
