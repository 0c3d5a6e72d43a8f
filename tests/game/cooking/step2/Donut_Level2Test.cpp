/*
 * Checks the dough step from its construction to the end of the rolling. The tests enter the step
 * through the fixture, close the intro to start the timed opening, and then roll with simulated
 * touches until fourteen steps have counted and the cutter's turn begins. Waits add up within a
 * test, so changing one shifts the moment of the checks after it. Expected places are given in 768
 * x 1024 design points and converted to the current screen size.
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

// The background stretches by sx and sy separately, while the other scaled objects checked here
// use the smaller factor and keep their proportions. At 1080 x 1920, sx is 1.40625 and sy 1.875,
// so the bowl's front is scaled 0.75 * 1.40625 = 1.0547 and cutAreas[3] lies at (646.875, 675).
TEST_F(Donut_Level2Test, BuildsItsObjectsInOrderAtTheScreenPoints) {
    for (Vec2 size : {Vec2(768, 1024), Vec2(1080, 1920), Vec2(1536, 1024)}) {
        SCOPED_TRACE(size.x);
        useSize(size.x, size.y);
        auto* s = enterStep<Donut_Level2>();
        ASSERT_NE(s, nullptr);
        const float sx = size.x / 768, sy = size.y / 1024, smin = std::min(sx, sy);
        EXPECT_EQ(s->bg->position(), Vec2(384 * sx, 512 * sy));
        EXPECT_FLOAT_EQ(s->bg->scaleX(), sx);
        EXPECT_FLOAT_EQ(s->bg->scaleY(), sy);
        // The dough's own position is relative to doughGrid, so it is converted to a screen point
        // before comparing.
        EXPECT_TRUE(near(placeOf(s->dough), Vec2(367 * sx, 447 * sy)));
        EXPECT_FLOAT_EQ(s->dough->scaleX(), smin);
        EXPECT_FLOAT_EQ(s->bowlFront->scaleX(), 0.75f * smin);
        EXPECT_FLOAT_EQ(s->cutAreas[2]->scaleX(), 0.6f * smin);
        EXPECT_EQ(s->cutAreas[3]->position(), Vec2(460 * sx, 360 * sy));
        EXPECT_EQ(s->nextButton->position(), Vec2(710 * sx, 850 * sy));
        EXPECT_FALSE(s->nextButton->isVisible());
        EXPECT_FALSE(s->nextButton->isEnabled());
        EXPECT_EQ(s->tableFloor->opacity(), 0);
        EXPECT_EQ(s->tableFloor->scaleX(), 0);
        // bowlDough and dough hang under other nodes and are not direct children of the step, so
        // the order checks below use doughGrid for the dough.
        EXPECT_EQ(s->bowlDough->parent(), s->bowlFront);
        EXPECT_EQ(s->bowlDough->localZOrder(), -1);
        EXPECT_EQ(s->dough->parent(), s->doughGrid);
        EXPECT_FALSE(s->dough->isVisible());
        EXPECT_EQ(s->backDust->globalZOrder(), 1);
        for (auto* area : s->cutAreas)
            EXPECT_EQ(area->tag(), 0);
        // Added in the order drawn: the bowl's back before its front, the dough after the bowl,
        // the mold last.
        auto order = [&](engine::Node* n) {
            const auto& kids = s->children();
            // Gives the index among the step's direct children. A node that is not one of them
            // gives kids.size(), so compare direct children only.
            return std::find_if(kids.begin(), kids.end(), [n](auto& k) { return k.get() == n; }) -
                   kids.begin();
        };
        EXPECT_LT(order(s->tableFloor), order(s->bowlBack));
        EXPECT_LT(order(s->bowlBack), order(s->bowlFront));
        EXPECT_LT(order(s->bowlFront), order(s->doughGrid));
        EXPECT_LT(order(s->doughGrid), order(s->flourSpoon));
        EXPECT_LT(order(s->roller), order(s->cutMarks[0]));
        EXPECT_LT(order(s->cutAreas[3]), order(s->cutter));
    }
}

TEST_F(Donut_Level2Test, NothingMovesUntilTheIntroClosesAndALaterClosingStartsNothing) {
    auto* s = enterStep<Donut_Level2>();
    // Three seconds would take the flour past its end (2.2 s) if the opening ran behind the intro.
    runFor(3);
    EXPECT_FALSE(s->isStarted);
    EXPECT_TRUE(near(s->flourSpoon->position(), screen({1500, 640})));
    EXPECT_EQ(s->flourSpoon->numberOfRunningActions(), 0);

    closeIntro();
    EXPECT_TRUE(s->isStarted);
    EXPECT_FALSE(s->touchListener->isEnabled());
    runFor(kOpeningSeconds);
    EXPECT_TRUE(s->touchListener->isEnabled());

    // A menu pop-up closing gives touch back and starts no second flour.
    RingIndex = kRingClosed;
    // One frame is enough for the step to take the value and set RingIndex back to 0.
    frames(1);
    EXPECT_EQ(RingIndex, 0);
    EXPECT_EQ(s->flourSpoon->numberOfRunningActions(), 0);
    EXPECT_TRUE(near(s->roller->position(), screen({375, 180})));
}

// The waits put the checks at 1.5, 2.3, 4.8, 5.4, 6.9 and 7.4 s after the intro closes. Each sits
// shortly after the event it looks for, so a change in the opening's timing means going through
// the whole chain.
TEST_F(Donut_Level2Test, TheFlourAndTheDoughArriveOnTime) {
    Donut_Level2* s = enterDough();
    runFor(1.5);
    EXPECT_TRUE(audio().count("playEffect", "flourPouring.mp3") == 1);
    EXPECT_TRUE(s->flourParticle->isVisible());
    runFor(0.8);
    EXPECT_FALSE(s->flourParticle->isVisible());
    EXPECT_EQ(s->tableFloor->opacity(), 255);
    EXPECT_FLOAT_EQ(s->tableFloor->scaleX(), s->scaleMin);
    // Task 2 from 2.2 s: the dough drops out of the tipped bowl and the roller comes.
    runFor(2.5);
    EXPECT_EQ(audio().count("playEffect", "whoo_came.mp3"), 1);
    runFor(0.6);
    EXPECT_TRUE(s->dough->isVisible());
    EXPECT_FALSE(s->bowlDough->isVisible());
    // The dough is out at 5.4 s, but touch has to stay off until the roller has arrived.
    EXPECT_FALSE(s->touchListener->isEnabled());
    runFor(1.5);
    EXPECT_TRUE(near(s->roller->position(), screen({375, 180})));
    EXPECT_TRUE(s->handHint->isVisible());
    EXPECT_TRUE(s->touchListener->isEnabled());
    EXPECT_TRUE(near(s->flourSpoon->position(), screen({1100, 640})));
    runFor(0.5);
    EXPECT_TRUE(near(s->bowlFront->position(), screen({-500, 530})));
}

// Strokes of any length add up to fourteen steps; the pictures change at the even counts only.
TEST_F(Donut_Level2Test, FourteenStepsRollTheDoughFlatHoweverManyStrokes) {
    // Each plan lists the steps per stroke and must total 14, for example 1 + 2 + 3 + 4 + 1 + 3.
    // Strokes ending on odd counts show that a half-finished picture change survives letting go.
    const std::vector<std::vector<int>> plans = {{14}, {5, 5, 4}, {1, 2, 3, 4, 1, 3}, {13, 1}};
    // Indexed by rollCount from 0 to 14; the picture number is rollCount / 2 + 1, rounded down:
    // count 5 shows dough3, count 14 shows dough8.
    constexpr const char* kPictureAt[] = {"scene2_dough1.png", "scene2_dough1.png", "scene2_dough2.png",
                                          "scene2_dough2.png", "scene2_dough3.png", "scene2_dough3.png",
                                          "scene2_dough4.png", "scene2_dough4.png", "scene2_dough5.png",
                                          "scene2_dough5.png", "scene2_dough6.png", "scene2_dough6.png",
                                          "scene2_dough7.png", "scene2_dough7.png", "scene2_dough8.png"};
    for (const auto& plan : plans) {
        SCOPED_TRACE(::testing::PrintToString(plan));
        Donut_Level2* s = enterRolling();
        audio().clear();
        for (size_t k = 0; k < plan.size(); ++k) {
            const bool last = k + 1 == plan.size();
            press(s->roller->position());
            for (int n = 0; n < plan[k]; ++n) {
                // Rolling one step per call lets the picture be checked at every count, not just
                // at the end of a stroke.
                rollOn(s, 1);
                EXPECT_TRUE(shows(s->dough, kPictureAt[s->rollCount])) << s->rollCount;
                // The ripple check leaves out only the plan's final step, which ends the rolling;
                // the grid is checked to be off after that stroke.
                if (!last || n + 1 < plan[k]) {
                    EXPECT_TRUE(s->doughGrid->gridActive());
                }
            }
            release();
            // The last stroke hands over to the cutter, so the return home is checked only for the
            // earlier ones.
            if (last)
                break;
            // Let go early: the roller goes home, the ripple stops, the count stays.
            EXPECT_EQ(audio().count("playEffect", "tool_back_to_place.mp3"), static_cast<int>(k + 1));
            EXPECT_FALSE(s->doughGrid->gridActive());
            EXPECT_EQ(s->selectedTool, Donut_Level2::kNoTool);
            runFor(0.3);
            EXPECT_TRUE(near(s->roller->position(), screen({375, 180})));
            EXPECT_TRUE(bobsAt(s->handHint, screen({375, 125})));
            EXPECT_TRUE(s->touchListener->isEnabled());
        }
        EXPECT_EQ(s->rollCount, 14);
        EXPECT_EQ(s->tableFloor->opacity(), 0);
        EXPECT_EQ(s->taskNumber, Donut_Level2::kCutterTurn);
        EXPECT_FALSE(s->doughGrid->gridActive());
        EXPECT_FALSE(s->touchListener->isEnabled());
        runFor(0.25);
        EXPECT_NE(findChild<engine::ParticleSystem>(s->dough), nullptr);
        // Covers the roller's exit (1.2 s) and the cutter's arrival (1 s), after which touch is
        // back on.
        runFor(2.3);
        EXPECT_TRUE(near(s->roller->position(), screen({375, -320})));
        EXPECT_TRUE(near(s->cutter->position(), screen({670, 660})));
        EXPECT_TRUE(s->cutMarks[0]->isVisible());
        EXPECT_TRUE(s->touchListener->isEnabled());
    }
}

// A finger moving every frame counts a step at most every 0.1 s and starts the rolling sound at
// most every 0.3 s; moves off the dough count nothing.
TEST_F(Donut_Level2Test, AFastFingerIsHeldToTheRateLimitAndTheSoundToItsReArm) {
    Donut_Level2* s = enterRolling();
    press(s->roller->position());
    moveTo(screen({375, 120}), 20);
    EXPECT_EQ(s->rollCount, 0);
    audio().clear();
    std::vector<int> stepFrames;
    // Jumping between two points 30 to each side of the centre makes every frame a real move over
    // the dough, so only the step's own limit holds the count back.
    const Vec2 a = s->doughArea->position() - Vec2(30, 0), b = s->doughArea->position() + Vec2(30, 0);
    // With 6 frames between steps, 75 frames allow at most 13 (frames 0, 6, ... 72), so the
    // rolling can't finish inside the loop.
    for (int frame = 0; frame < 75; ++frame) {
        const int before = s->rollCount;
        moveTo(frame % 2 ? a : b, 1);
        if (s->rollCount != before)
            stepFrames.push_back(frame);
    }
    // Without a minimum number of entries, the gap checks could pass on an empty list.
    ASSERT_GE(stepFrames.size(), 10u);
    for (size_t i = 1; i < stepFrames.size(); ++i)
        EXPECT_GE(stepFrames[i] - stepFrames[i - 1], kRateFrames);
    std::vector<double> sounds;
    for (const auto& call : audio().calls())
        if (call.call == "playEffect" && call.file == "roll_dough.mp3")
            sounds.push_back(call.time);
    ASSERT_GE(sounds.size(), 3u);
    // The small tolerance absorbs floating-point error in the subtracted times.
    for (size_t i = 1; i < sounds.size(); ++i)
        EXPECT_GE(sounds[i] - sounds[i - 1], 0.3 - 1e-6);
}

// During the rolling task a press on the cutter must select nothing, and dragging on over the
// dough must neither move it nor count a step.
TEST_F(Donut_Level2Test, OnlyTheToolOfTheTaskCanBeTaken) {
    Donut_Level2* s = enterRolling();
    press(s->cutter->position());
    EXPECT_EQ(s->selectedTool, Donut_Level2::kNoTool);
    moveTo(s->doughArea->position());
    EXPECT_EQ(s->rollCount, 0);
    EXPECT_TRUE(near(s->cutter->position(), screen({875, 600})));
    release();
    press(s->roller->position());
    EXPECT_EQ(s->selectedTool, Donut_Level2::kRoller);
    EXPECT_FALSE(s->handHint->isVisible());
    // The log isn't cleared in this test, so a count of one also shows that pressing the cutter
    // made no pick-up sound.
    EXPECT_EQ(audio().count("playEffect", "tool_pick_up.mp3"), 1);
    release();
}

} // namespace
