#include "tests/support/CookingTest.h"
#include "tests/support/Shots.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "game/autoplay/Autoplay.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/frame/SceneFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using engine::Director;

// A cooking step's player, from the step's intro to the next step, and what it must have done.
struct StepPlay {
    const char* name;
    std::shared_ptr<engine::Scene> (*scene)();
    // Game time the whole step takes, with room to spare.
    double limit;
    // What the step shows of the player's work while it runs, and what it must reach; -1: nothing.
    int (*progress)(engine::Layer* step);
    int reached;
};

int nothing(engine::Layer*) {
    return -1;
}

int donutsPlated(engine::Layer* step) {
    return static_cast<Donut_Level3*>(step)->platedIndex + 1;
}

const StepPlay kSteps[] = {
    // The intro, ten tools, two stirrings and the step-finished pop-up take about 110 s.
    {"Batter", &Donut_Level1::createScene, 150, nothing, -1},
    // The intro, the dough's opening, rolling, four cuts and the finish take about 35 s.
    {"Dough", &Donut_Level2::createScene, 60, nothing, -1},
    // The intro and four donuts fried and plated take about 25 s; the step-finished pop-up 7 s more.
    {"Frying", &Donut_Level3::createScene, 50, donutsPlated, 4},
};

const engine::Size kShapes[] = {{768, 1024}, {1080, 1920}, {1536, 1024}};

class PlayStepTest : public testsupport::CookingTest,
                     public ::testing::WithParamInterface<std::tuple<StepPlay, engine::Size>> {
protected:
    void TearDown() override {
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        CookingTest::TearDown();
    }
};

// Each step's player takes it from its intro to the next step at each shape of screen, through
// the same touches a finger makes; with DK_SHOTS set it leaves its screenshots there.
TEST_P(PlayStepTest, PlaysTheStepOnToTheNext) {
    const auto& [play, size] = GetParam();
    useSize(size.width, size.height);
    const std::string shots = testsupport::shotsFolder();
    if (!shots.empty())
        enableDrawing();
    const std::string prefix = std::to_string(static_cast<int>(size.width)) + "x" +
                               std::to_string(static_cast<int>(size.height)) + "-";
    Autoplay autoplay({.shotsDir = shots, .capture = [this, prefix](const std::string& path) {
                           const auto slash = path.rfind('/') + 1;
                           return saveScreenshot(path.substr(0, slash) + prefix + path.substr(slash));
                       }});
    engine::Layer* step = enter(play.scene);
    ASSERT_NE(step, nullptr);
    const int number = static_cast<SceneFrame*>(step)->setup.step;
    bool reached = false;
    int progress = -1;
    for (int i = 0; i < static_cast<int>(play.limit / kFrame) && !autoplay.finished() && !reached; ++i) {
        autoplay.beforeStep();
        frames(1);
        autoplay.afterStep();
        const SceneFrame* running = runningStep();
        reached = running && running->setup.step == number + 1;
        if (!reached && running == step)
            progress = play.progress(step);
    }
    EXPECT_TRUE(reached) << autoplay.report();
    EXPECT_EQ(progress, play.reached);
    EXPECT_NE(autoplay.exitStatus(), 1) << autoplay.report();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<StepPlay, engine::Size>>& info) {
    const engine::Size size = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(static_cast<int>(size.width)) +
           "x" + std::to_string(static_cast<int>(size.height));
}

INSTANTIATE_TEST_SUITE_P(Steps, PlayStepTest,
                         ::testing::Combine(::testing::ValuesIn(kSteps), ::testing::ValuesIn(kShapes)),
                         caseName);

// A player that waits for what never comes ends the run with status 1, naming where it waited.
TEST(Play, AWaitThatTimesOutIsStuckAtItsMoment) {
    Play play;
    play.waitUntil(
            "the oven", [] { return false; }, 1)
        .shot("never");
    EXPECT_EQ(play.frame(0), Play::Status::Running);
    EXPECT_EQ(play.frame(0.5), Play::Status::Running);
    EXPECT_EQ(play.frame(1.0), Play::Status::Stuck);
    EXPECT_EQ(play.stuckAt(), "the oven");
    EXPECT_FALSE(play.wantsShot());
}

} // namespace
