/*
 * Checks where step 4 puts its objects at three screen sizes, and which inputs are open before and
 * after the story intro. The parameterised test works out each expected place from the width
 * factor, the height factor, the smaller of the two and a vertical offset, then compares it with
 * the step just entered. The second test enters at the fixture's own size and looks at the
 * switches for touch instead.
 */
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ScrollView.h"
#include "game/app/Globals.h"
#include "game/popups/RingAlertExtra.h"
#include "tests/game/cooking/step4/Step4Test.h"

#include <cmath>

using namespace engine;
using namespace decorating;

namespace {

// A screen size with the vertical shift expected for it. For 1080x1920 the factors are 1.40625 and
// 1.875, so the shift is 0.46875 * 455, about 213.28; where the height factor is the smaller one
// it is 0.
struct SizeCase {
    Size visible;
    float offsetY;
};

class Step4LayoutTest : public Step4Test, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Step4LayoutTest, ObjectsStandAtTheirPlacesAndKeepTheirProportionsAroundTheDesignLine) {
    const SizeCase c = GetParam();
    // The size has to be set before the step is entered, because the step lays out its objects for
    // the size it finds.
    useSize(c.visible.width, c.visible.height);
    step = enterStep<Donut_Level4>();
    const float sx = c.visible.width / 768, sy = c.visible.height / 1024, smin = std::min(sx, sy);
    EXPECT_NEAR(step->offsetY, c.offsetY, 0.01);

    EXPECT_EQ(step->plate->position(), Vec2(384 * sx, 455 * smin + c.offsetY));
    EXPECT_EQ(step->donut->position(), Vec2(370 * sx, 470 * smin + c.offsetY));
    EXPECT_FLOAT_EQ(step->donut->scale(), smin);
    // The background alone is stretched by both factors; the donut keeps its proportions.
    EXPECT_EQ(step->background->scaleX(), sx);
    EXPECT_EQ(step->background->scaleY(), sy);
    for (int i : {0, 44, 45, 99, 100, 138}) {
        EXPECT_EQ(step->placementMarkers[i]->position(), step->design.uniform(kMarkerPoints[i])) << i;
        EXPECT_FLOAT_EQ(step->placementMarkers[i]->scale(), markerScale(i) * smin) << i;
        EXPECT_FALSE(step->placementMarkers[i]->isVisible());
    }
    // Buttons stand 105 design points apart from x 70, so button 2 is at 280. Their height takes
    // the plain height factor without the shift, which ties them to the screen's bottom edge and
    // not to the donut.
    for (int i = 0; i < kCategories; ++i)
        EXPECT_EQ(step->categoryButtons[i]->position(), Vec2((105.0f * i + 70) * sx, 65 * sy)) << i;
    ASSERT_TRUE(step->revealTexture);
    // The snapshot covers the donut's box on whole pixels, and lies where it was taken.
    const Rect box = step->donut->boundingBox();
    const Vec2 origin = step->revealTexture->viewOrigin();
    // The box is rounded outwards: edges at 10.4 and 20.2 would give an origin of 10 and a width
    // of 11 pixels.
    EXPECT_EQ(origin, Vec2(std::floor(box.minX()), std::floor(box.minY())));
    EXPECT_EQ(step->revealTexture->pixelWidth(), static_cast<int>(std::ceil(box.maxX()) - origin.x));
    EXPECT_EQ(step->revealTexture->pixelHeight(), static_cast<int>(std::ceil(box.maxY()) - origin.y));
    EXPECT_EQ(step->revealTexture->boundingBox().origin, origin);

    // The panel drops from above the screen while the intro plays.
    EXPECT_GT(step->thumbnailPanel->position().y, 1200 * sy);
    closeIntro();
    // The exact comparison below holds only once the panel's bounce has ended.
    stepSeconds(1.2);
    EXPECT_EQ(step->thumbnailPanel->position(), Vec2(384 * sx, 930 * smin + c.offsetY));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Step4LayoutTest,
                         ::testing::Values(SizeCase{{768, 1024}, 0}, SizeCase{{1536, 1024}, 0},
                                           SizeCase{{1080, 1920}, (1.875f - 1.40625f) * 455}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the sizes are cut to whole numbers, as in 1080x1920.
                             return std::to_string(static_cast<int>(info.param.visible.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.visible.height));
                         });

TEST_F(Step4Test, StartsBehindTheIntroAndDecoratesOnceItHasGone) {
    enterStep<Donut_Level4>();
    step = static_cast<Donut_Level4*>(layer_);
    EXPECT_EQ(AlertIndexEx, RingAlertExtra::kStoryIntro);
    EXPECT_TRUE(popUpOpen());
    // The layer, the strip and the category buttons each have a switch of their own, so each is
    // checked on its own.
    EXPECT_FALSE(step->touchListener->isEnabled());
    EXPECT_FALSE(step->thumbnailScroller->isEnabled());
    EXPECT_FALSE(step->categoryButtons[0]->isTouchEnabled());

    closeIntro();
    EXPECT_TRUE(step->touchListener->isEnabled());
    EXPECT_TRUE(step->menu->isEnabled());
    EXPECT_TRUE(step->thumbnailScroller->isEnabled());
    EXPECT_TRUE(step->thumbnailScroller->isTouchEnabled());
    for (ImageButton* button : step->categoryButtons)
        EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(step->nextButton->tag(), Donut_Level4::kDecorating);
    EXPECT_TRUE(step->nextButton->isVisible());
    EXPECT_TRUE(step->replayButton->isVisible());
    EXPECT_EQ(step->currentCategory, kIcing);
    EXPECT_FALSE(step->revealTexture->isVisible());
}

} // namespace
