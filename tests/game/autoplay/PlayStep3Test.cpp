/*
 * Drives the frying step at three screen sizes until the step numbered 4 is running, the run ends
 * or the time limit passes. Autoplay is told before and after every frame, and the test then looks
 * at the running step to see how far play has come. The fixture drops the scene and the cached
 * textures after each size, so the next begins afresh.
 */
#include "tests/support/CookingTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "game/autoplay/Autoplay.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/frame/SceneFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using engine::Director;

// The intro and four donuts fried and plated take about 25 s; the step-finished pop-up 7 s more.
constexpr double kPlayLimit = 50;

class PlayStep3Test : public testsupport::CookingTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    void TearDown() override {
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        CookingTest::TearDown();
    }
};

// The player takes step 3 from its intro to step 4 at each shape of screen, plating four donuts
// through the same touches a finger makes; with DK_SHOTS set it leaves its screenshots there.
TEST_P(PlayStep3Test, PlaysTheFryingStepOnToStepFour) {
    const engine::Size size = GetParam();
    useSize(size.width, size.height);
    const char* shots = std::getenv("DK_SHOTS");
    if (shots)
        enableDrawing();
    const std::string prefix = std::to_string(static_cast<int>(size.width)) + "x" +
                               std::to_string(static_cast<int>(size.height)) + "-";
    // The size goes in front of the file name, so the three sizes don't overwrite each other's
    // shots: "out/a.png" becomes "out/768x1024-a.png". With no slash, rfind gives npos, adding 1
    // wraps to 0, and the prefix leads the whole path.
    Autoplay autoplay({.shotsDir = shots ? shots : "", .capture = [this, prefix](const std::string& path) {
                           const auto slash = path.rfind('/') + 1;
                           return saveScreenshot(path.substr(0, slash) + prefix + path.substr(slash));
                       }});
    auto* step = enterStep<Donut_Level3>();
    ASSERT_NE(step, nullptr);
    bool reached = false;
    int plated = 0;
    for (int i = 0; i < static_cast<int>(kPlayLimit / kFrame) && !autoplay.finished() && !reached; ++i) {
        autoplay.beforeStep();
        frames(1);
        autoplay.afterStep();
        const SceneFrame* running = runningStep();
        reached = running && running->setup.step == 4;
        // The step is read only while it is still the running one, since the pointer may dangle
        // once the scene changes. The last value seen is kept: platedIndex 3 gives 4 plated.
        if (!reached && step == runningStep())
            plated = step->platedIndex + 1;
    }
    EXPECT_TRUE(reached) << autoplay.report();
    EXPECT_EQ(plated, 4);
    EXPECT_NE(autoplay.exitStatus(), 1) << autoplay.report();
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayStep3Test,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920},
                                           engine::Size{1536, 1024}),
                         [](const auto& info) {
                             // The sizes are floats, and without the casts the dot in "768.000000"
                             // would not be allowed in a test name.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

} // namespace
