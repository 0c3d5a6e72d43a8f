// The whole batter step played by a finger, at the sizes where the drop zone sits differently.
#include "tests/game/cooking/step1/Step1Test.h"

#include "engine/ui/MenuItemImage.h"
#include "game/app/Globals.h"
#include "game/cooking/step2/Donut_Level2.h"

namespace {

using engine::Director;
using engine::Vec2;
using step1test::Step1Test;

struct Size {
    float width, height;
    // The drop zone's centre before tool 6 (uniform) and after it (screen point).
    Vec2 zoneFirst, zoneLater;
};

class Step1Play : public Step1Test, public ::testing::WithParamInterface<Size> {};

TEST_P(Step1Play, TenToolsFromTheIntroToStepTwo) {
    const Size size = GetParam();
    start(size.width, size.height);
    EXPECT_NEAR(s->dropZone->position().x, size.zoneFirst.x, 0.01);
    EXPECT_NEAR(s->dropZone->position().y, size.zoneFirst.y, 0.01);

    playTo(Donut_Level1::kSecondMixing);
    stirTo(Donut_Level1::kSecondMixingEnd);
    EXPECT_NEAR(s->dropZone->position().y, size.zoneLater.y, 0.01);
    EXPECT_EQ(s->mixStep, Donut_Level1::kSecondMixingEnd);
    EXPECT_FALSE(s->nextButton->isVisible());

    // The next button comes 2.5 s after the end of the stirring, with its sparkle.
    stepSeconds(2.4);
    EXPECT_FALSE(s->nextButton->isVisible());
    stepSeconds(0.2);
    ASSERT_TRUE(s->nextButton->isVisible());
    EXPECT_TRUE(s->touchListener->isEnabled());

    tapNode(*s->nextButton);
    stepSeconds(0.5);
    EXPECT_TRUE(popUpOpen());
    stepSeconds(8);
    ASSERT_NE(Director::get().runningScene(), nullptr);
    stepSeconds(0.5);
    auto* scene = Director::get().runningScene();
    ASSERT_FALSE(scene->children().empty());
    EXPECT_NE(dynamic_cast<Donut_Level2*>(scene->children().front().get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Step1Play,
                         ::testing::Values(Size{768, 1024, {324, 476}, {324, 476}},
                                           Size{1080, 1920, {455.625f, 809.0625f}, {455.625f, 892.5f}},
                                           Size{1536, 1024, {648, 476}, {648, 476}}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

} // namespace
