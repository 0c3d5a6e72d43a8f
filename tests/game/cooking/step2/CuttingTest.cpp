/*
 * Plays the dough step from the moment the mold may be taken, through four cuts, to the move to
 * step 3. The cutting tests first replay the opening and the rolling through the fixture, so each
 * starts with nothing cut. Simulated touches make the cuts, runFor advances the time, and
 * counters, positions and recorded sounds are then compared. The last two tests check other ways
 * out: the global RingIndex and a direct call of Next_Wait.
 */
#include "tests/game/cooking/step2/DoughTest.h"

#include "engine/core/Director.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Random.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Globals.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step2/Layout.h"
#include "game/popups/RingAlertExtra.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace doughtest;

using Donut_Level2Test = DoughTest;

// Entry k is the index of the shape cut k-th, used for both cutAreas and cutMarks: {1, 3, 0, 2}
// cuts shape 1 first and shape 2 last.
struct CutOrder {
    std::array<int, 4> order;
};
const CutOrder kCutOrders[] = {{{0, 1, 2, 3}}, {{3, 2, 1, 0}}, {{1, 3, 0, 2}}};

TEST_F(Donut_Level2Test, ShapesCutInAnyOrderEachCountOnce) {
    for (const auto& c : kCutOrders) {
        SCOPED_TRACE(::testing::PrintToString(c.order));
        Donut_Level2* s = enterCutting();
        for (int k = 0; k < 4; ++k) {
            const int i = c.order[k];
            // Clearing before each shape keeps the snip counts below per cut: one on contact, two
            // once the mark changes.
            audio().clear();
            cutAt(s, i);
            EXPECT_EQ(s->cutCount, k + 1);
            EXPECT_EQ(s->cutIndex, i);
            EXPECT_EQ(s->cutAreas[i]->tag(), 1);
            EXPECT_EQ(audio().count("playEffect", "cut.mp3"), 1);
            EXPECT_FALSE(s->touchListener->isEnabled());
            // The mold reaches the shape and turns 0.75 s after the cut (two frames of it went, the cut
            // the release, one its own frame): the second snip, and the mark shows the cut.
            runFor(0.7);
            EXPECT_EQ(audio().count("playEffect", "cut.mp3"), 1);
            EXPECT_FALSE(shows(s->cutMarks[i], "scene2_mold2.png"));
            runFor(0.04);
            EXPECT_EQ(audio().count("playEffect", "cut.mp3"), 2);
            EXPECT_TRUE(shows(s->cutMarks[i], "scene2_mold2.png"));
            runFor(1.6);
            // After the fourth shape (k = 3) the mold leaves for (1170, 660) and touch stays off,
            // so the repeated cut fits only the first three.
            if (k < 3) {
                EXPECT_TRUE(near(s->cutter->position(), screen({670, 600})));
                EXPECT_EQ(s->cutter->rotation(), 0);
                EXPECT_TRUE(s->touchListener->isEnabled());
                // Back over a shape already cut: nothing.
                cutAt(s, i);
                EXPECT_EQ(s->cutCount, k + 1);
                // The uncounted drag sends the mold home with touch off; the next cutAt can take
                // it only once it has landed.
                runFor(0.6);
            }
        }
        EXPECT_TRUE(near(s->cutter->position(), screen({1170, 660})));
        EXPECT_FALSE(s->touchListener->isEnabled());
    }
}

// Nothing is cut at (600, 200). The sounds and the touch lock are checked right at the release,
// the landing and the returned hint 0.55 s later.
TEST_F(Donut_Level2Test, TheMoldLetGoWithoutACutGoesBackBesideTheDough) {
    Donut_Level2* s = enterCutting();
    press(s->cutter->position());
    moveTo(screen({600, 200}));
    EXPECT_TRUE(near(s->cutter->position(), screen({600, 200})));
    audio().clear();
    release();
    EXPECT_EQ(audio().count("stopAllEffects"), 1);
    EXPECT_EQ(audio().count("playEffect", "tool_back_to_place.mp3"), 1);
    EXPECT_FALSE(s->touchListener->isEnabled());
    runFor(0.55);
    EXPECT_TRUE(near(s->cutter->position(), screen({670, 600})));
    EXPECT_TRUE(bobsAt(s->handHint, screen({670, 630})));
    EXPECT_TRUE(s->touchListener->isEnabled());
    EXPECT_EQ(s->cutCount, 0);
}

TEST_F(Donut_Level2Test, TheShapesJumpOutAndTheNextButtonComesWithAFirework) {
    Donut_Level2* s = enterCutting();
    // A pause of 2.4 s outlasts the cut and the mold's flight home, so the next cutAt finds touch
    // on.
    for (int i : {1, 3, 0, 2}) {
        cutAt(s, i);
        runFor(2.4);
    }
    // Task 4 started as the mold left (0.5 s after its lift).
    EXPECT_TRUE(shows(s->cutMarks[0], "scene2_mold3.png"));
    EXPECT_TRUE(s->dough->isVisible());
    // Checked on both sides of this 0.1 s, the moment the whole dough disappears is pinned down.
    runFor(0.1);
    EXPECT_FALSE(s->dough->isVisible());
    runFor(1.5);
    // Task 15: the button is enabled at once and shows a second later.
    EXPECT_TRUE(s->nextButton->isEnabled());
    EXPECT_FALSE(s->nextButton->isVisible());
    EXPECT_NE(findChild<engine::ParticleSystem>(s->bg), nullptr);
    runFor(1.05);
    EXPECT_TRUE(s->nextButton->isVisible());
    auto* firework = findChild<engine::ParticleSystem>(s->nextButton);
    ASSERT_NE(firework, nullptr);
    EXPECT_TRUE(madeFromOneOf(*firework, cooking::kFireworkFiles));
    EXPECT_TRUE(s->touchListener->isEnabled());

    // The press leaves for step 3 with the button's pulse still running.
    tap(s->nextButton->position());
    // Its pulse and the press.
    EXPECT_EQ(s->nextButton->numberOfRunningActions(), 2);
    runFor(0.8);
    ASSERT_NE(runningStep(), nullptr);
    EXPECT_EQ(runningStep()->setup.step, 3);
}

// One second after the intro the opening still plays with touch off, so this exit needs no
// finished task and no button.
TEST_F(Donut_Level2Test, RingIndexTwentyOneLeavesForStepThreeAtAnyTime) {
    enterDough();
    runFor(1);
    RingIndex = kRingNextStep;
    runFor(0.8);
    ASSERT_NE(runningStep(), nullptr);
    EXPECT_EQ(runningStep()->setup.step, 3);
}

TEST_F(Donut_Level2Test, NextWaitLeavesOrOpensTheStepsPopUps) {
    struct Case {
        int kind;
        int variant; // 0: straight on to step 3
    };
    const Case cases[] = {{1, 0}, {2, RingAlertExtra::kStoryIntro}, {3, RingAlertExtra::kStepFinished}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Donut_Level2* s = enterRolling();
        s->Next_Wait(c.kind);
        if (c.variant == 0) {
            runFor(0.5);
            ASSERT_NE(runningStep(), nullptr);
            EXPECT_EQ(runningStep()->setup.step, 3);
            // Step 3 is running by now, so the pop-up checks on s must be skipped.
            continue;
        }
        // No time runs after the call: the pop-up has to be in place when Next_Wait returns.
        auto* popUp = findChild<RingAlertExtra>(s);
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->variant, c.variant);
        EXPECT_EQ(popUp->localZOrder(), 55);
        EXPECT_FALSE(s->touchListener->isEnabled());
    }
}

} // namespace
