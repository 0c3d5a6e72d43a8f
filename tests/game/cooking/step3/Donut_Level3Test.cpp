// Step 3's scene: the two position rules, the donut pool built with the scene, the hand hint and
// the ways out to step 4.

#include "tests/game/cooking/step3/FryingTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Globals.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/popups/RingAlertExtra.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec2;

class Donut_Level3Test : public testsupport::FryingTest {
protected:
    // Both sides of the texture checks come from the shared cache, which hands back one texture
    // per file, so comparing the pointers is enough to compare the pictures.
    static std::shared_ptr<engine::Texture> picture(const char* file) {
        return engine::TextureCache::get().addImage(file);
    }
    static void expectNear(Vec2 got, Vec2 want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 0.01) << what;
        EXPECT_NEAR(got.y, want.y, 0.01) << what;
    }
};

// One screen size with the scales and lift the scene must work out for it. The two axis scales are
// the size divided by 768 x 1024, and scaleMin is the smaller one: 1080 / 768 = 1.40625 and 1920 /
// 1024 = 1.875, so scaleMin is 1.40625.
struct Shape {
    float width, height;
    float scaleX, scaleY, scaleMin;
    float offsetY;
};
// 3:4 has no lift; on taller screens the fryer, plates and donut places rise together.
const Shape kShapes[] = {
    {768, 1024, 1, 1, 1, 0},
    {768, 1280, 1, 1.25f, 1, 133},
    {1080, 1920, 1.40625f, 1.875f, 1.40625f, 249.375f},
};

TEST_F(Donut_Level3Test, FryerPlatesAndPlacesKeepTogetherWhileTheBackgroundStretches) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::to_string(int(shape.width)) + "x" + std::to_string(int(shape.height)));
        // The size is set before the scene is entered, so each pass checks a layout built for its
        // own screen rather than one left from the pass before.
        useSize(shape.width, shape.height);
        Donut_Level3* s = enter();
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->offsetY, shape.offsetY, 0.01);
        // Places that must keep their distances in height: y grows by the smaller scale and is
        // then lifted. The fryer on 1080 x 1920 stands at x = 385 * 1.40625 = 541.41 and y = 430 *
        // 1.40625 + 249.375 = 854.06.
        auto uniform = [&](float x, float y) {
            return Vec2{x * shape.scaleX, y * shape.scaleMin + shape.offsetY};
        };
        // Places that stretch with the screen: each axis has its own scale and there is no lift,
        // so the background's middle on 1080 x 1920 is at y = 512 * 1.875 = 960.
        auto screen = [&](float x, float y) { return Vec2{x * shape.scaleX, y * shape.scaleY}; };

        expectNear(s->bg->position(), screen(384, 512), "bg");
        EXPECT_FLOAT_EQ(s->bg->scaleX(), shape.scaleX);
        EXPECT_FLOAT_EQ(s->bg->scaleY(), shape.scaleY);
        expectNear(s->plateStrip->position(), screen(700, 435), "strip");
        EXPECT_FLOAT_EQ(s->plateStrip->scaleX(), 4 * shape.scaleX);
        EXPECT_FLOAT_EQ(s->plateStrip->scaleY(), 2 * shape.scaleY);
        expectNear(s->fryer->position(), uniform(385, 430), "fryer");
        expectNear(s->fryerArea->position(), uniform(385, 430), "fryer area");
        EXPECT_FLOAT_EQ(s->fryerArea->scale(), 0.35f * shape.scaleMin);
        expectNear(s->leftPlate->position(), uniform(65, 435), "left plate");
        expectNear(s->rightPlate->position(), uniform(710, 435), "right plate");
        expectNear(s->leftPlaces[0], uniform(64, 528), "left place 0");
        expectNear(s->leftPlaces[5], uniform(65, 335), "left place 5");
        expectNear(s->rightPlaces[6], uniform(705, 510), "right place 6");
        expectNear(s->rightPlaces[17], uniform(705, 335), "right place 17");
        expectNear(s->donuts[0]->position(), s->leftPlaces[0], "donut 0");
        // Donut 6 is the first one without a left place. It waits to the left of the screen until
        // a drop calls for a refill.
        expectNear(s->donuts[6]->position(), screen(-500, 100), "donut 6 waits off screen");
    }
}

TEST_F(Donut_Level3Test, AllOfThePoolIsBuiltWithTheSceneAndOnlySixDonutsShow) {
    Donut_Level3* s = enter();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < Donut_Level3::kPoolSize; ++i) {
        SCOPED_TRACE(i);
        engine::Sprite* donut = s->donuts[i];
        ASSERT_NE(donut, nullptr);
        EXPECT_EQ(donut->localZOrder(), i + 1);
        EXPECT_EQ(donut->isVisible(), i < Donut_Level3::kLeftPlaces);
        EXPECT_EQ(s->stageOf(i), DonutStage::kRaw);
        EXPECT_EQ(donut->texture(), picture("scene3_donut1.png"));
        // The frame and the oil hang on the donut and the bar hangs on the frame, so they travel
        // with a dragged donut and need no moving of their own.
        ASSERT_EQ(s->progressFrames[i]->parent(), donut);
        ASSERT_EQ(s->progressBars[i]->parent(), s->progressFrames[i]);
        ASSERT_EQ(s->oils[i]->parent(), donut);
        EXPECT_FALSE(s->progressFrames[i]->isVisible());
        EXPECT_EQ(s->markOf(i), FryMark::kUnfried);
        EXPECT_EQ(s->progressBars[i]->percentage(), 0);
        EXPECT_FALSE(s->oils[i]->isVisible());
        EXPECT_EQ(s->smokes[i], nullptr);
    }
    for (engine::Sprite* plated : s->platedDonuts)
        EXPECT_FALSE(plated->isVisible());
    // The oil bubbles from the start, hidden or not: all of it shows one picture at a time.
    runFor(0.05);
    // Donut 100 is still hidden and donut 3 lies on the plate, so the pair shows that hidden and
    // shown oil keep in step.
    const auto first = s->oils[100]->texture();
    runFor(0.1);
    EXPECT_NE(s->oils[100]->texture(), first);
    EXPECT_EQ(s->oils[100]->texture(), s->oils[3]->texture());
}

TEST_F(Donut_Level3Test, TheHandPointsAtTheTopDonutAfterTheFirstClosingOfTheIntroOnly) {
    Donut_Level3* s = enter();
    // Touches stay off while the intro is open. Closing it must switch them on, or no donut could
    // be gripped.
    ASSERT_FALSE(s->touchListener->isEnabled());
    runFor(1);
    EXPECT_FALSE(s->handHint->isVisible());
    closeIntro();
    ASSERT_TRUE(s->touchListener->isEnabled());
    EXPECT_TRUE(s->isStarted);
    EXPECT_TRUE(s->handHint->isVisible());
    EXPECT_FLOAT_EQ(s->handHint->rotation(), 180);
    // It bobs 10 points up and down from there.
    EXPECT_FLOAT_EQ(s->handHint->position().x, 73);
    // The tolerance equals the reach of the bobbing, so the check holds at whatever moment of the
    // swing it is made.
    EXPECT_NEAR(s->handHint->position().y, 630, 10);

    press(gripOf(0));
    EXPECT_FALSE(s->handHint->isVisible());
    release();
    // Another pop-up closing (the exit question answered "stay") brings no hand.
    backKey();
    // The global is set by hand in place of a tap on the pop-up's button, and the two frames give
    // the step time to notice it.
    RingIndex = kRingClosed;
    frames(2);
    EXPECT_FALSE(s->handHint->isVisible());
}

TEST_F(Donut_Level3Test, HomeLeadsStraightToStepFour) {
    Donut_Level3* s = enterPastIntro();
    // The handler is called directly, with no donut fried, so leaving this way does not depend on
    // the finish.
    s->onHome(s->homeButton);
    runFor(0.5);
    EXPECT_NE(dynamic_cast<Donut_Level4*>(runningStep()), nullptr);
}

// The whole step as a child plays it: the intro, four donuts fried and plated, the next button,
// the step-finished pop-up, and step 4.
TEST_F(Donut_Level3Test, FromTheIntroToStepFour) {
    Donut_Level3* s = enterPastIntro();
    fryAndPlate(4);
    // platedIndex is the index of the last plated donut, starting from -1, so 3 means four are
    // plated.
    ASSERT_EQ(s->platedIndex, 3);
    runFor(1.6);
    ASSERT_TRUE(s->nextButton->isVisible());
    tap(s->nextButton->position());
    runFor(0.5);
    EXPECT_EQ(AlertIndexEx, RingAlertExtra::kStepFinished);
    // Nothing touches the pop-up here: it has to lead on to step 4 by itself within this time.
    runFor(8);
    EXPECT_NE(dynamic_cast<Donut_Level4*>(runningStep()), nullptr);
}

} // namespace
