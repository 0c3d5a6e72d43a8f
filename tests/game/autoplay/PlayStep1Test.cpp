#include "tests/support/CookingTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "game/autoplay/Autoplay.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/frame/SceneFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Director;

// The intro, ten tools, two stirrings and the step-finished pop-up take about 110 s.
constexpr double kPlayLimit = 150;

class PlayStep1Test : public testsupport::CookingTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    void TearDown() override {
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        CookingTest::TearDown();
    }
};

// The player takes step 1 from its intro to step 2 at each shape of screen, through the touches
// a finger makes.
TEST_P(PlayStep1Test, PlaysTheBatterStepOnToStepTwo) {
    const engine::Size size = GetParam();
    useSize(size.width, size.height);
    Autoplay autoplay({});
    ASSERT_NE(enterStep<Donut_Level1>(), nullptr);
    bool reached = false;
    for (int i = 0; i < static_cast<int>(kPlayLimit / kFrame) && !autoplay.finished() && !reached; ++i) {
        autoplay.beforeStep();
        frames(1);
        autoplay.afterStep();
        engine::Scene* scene = Director::get().runningScene();
        const auto* running = scene && !scene->children().empty()
                                  ? dynamic_cast<SceneFrame*>(scene->children().front().get())
                                  : nullptr;
        reached = running && running->setup.step == 2;
    }
    EXPECT_TRUE(reached) << autoplay.report();
    EXPECT_NE(autoplay.exitStatus(), 1) << autoplay.report();
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayStep1Test,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1080, 1920},
                                           engine::Size{1536, 1024}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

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
