// Step 3's play: the timeline of a frying donut, taking it out and plating it, what is lost, the
// refill of the left plate, the finish, the left plate leaving, and a pool used up.

#include "tests/game/cooking/step3/FryingTest.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/MenuItemImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

class FryingRulesTest : public testsupport::FryingTest {
protected:
    static std::shared_ptr<engine::Texture> picture(const char* file) {
        return engine::TextureCache::get().addImage(file);
    }
    // Where the last call of `name` stands among the audio records; -1: none.
    int lastCall(const std::string& name, const std::string& file = {}) {
        const auto& calls = audio().calls();
        for (int k = static_cast<int>(calls.size()) - 1; k >= 0; --k)
            if (calls[k].call == name && (file.empty() || calls[k].file == file))
                return k;
        return -1;
    }
    // True when every frying loop started so far has been stopped by a later stop of all effects.
    bool fryingLoopsStopped() { return lastCall("stopAllEffects") > lastCall("playEffect", "fry_donut.mp3"); }
};

// A donut dropped at time 0, looked at just before and just after each moment of its timeline.
struct Moment {
    double at;
    const char* picture;
    DonutStage stage;
    bool shown;
    bool smoke;
    int dings;
};
const Moment kTimeline[] = {
    {0.05, "scene3_donut1.png", DonutStage::kFrying, true, false, 0},
    {1.45, "scene3_donut1.png", DonutStage::kFrying, true, false, 0},
    {1.55, "scene3_donut2.png", DonutStage::kFrying, true, false, 0},
    {2.95, "scene3_donut2.png", DonutStage::kFrying, true, false, 0},
    {3.05, "scene3_donut3.png", DonutStage::kFrying, true, false, 0},
    {4.45, "scene3_donut3.png", DonutStage::kFrying, true, false, 0},
    {4.55, "scene3_donut4.png", DonutStage::kReady, true, false, 1},
    {5.95, "scene3_donut4.png", DonutStage::kReady, true, false, 1},
    {6.05, "scene3_donut5.png", DonutStage::kReady, true, false, 1},
    {6.95, "scene3_donut5.png", DonutStage::kReady, true, false, 1},
    {7.05, "scene3_donut5.png", DonutStage::kOverdone, true, false, 1},
    {7.45, "scene3_donut5.png", DonutStage::kOverdone, true, false, 1},
    {7.55, "scene3_donut6.png", DonutStage::kOverdone, true, false, 1},
    {8.95, "scene3_donut6.png", DonutStage::kOverdone, true, false, 1},
    {9.05, "scene3_donut6.png", DonutStage::kOverdone, true, true, 1},
    {9.45, "scene3_donut6.png", DonutStage::kOverdone, true, true, 1},
    {9.55, "scene3_donut6.png", DonutStage::kOverdone, false, true, 1},
    {12, "scene3_donut6.png", DonutStage::kOverdone, false, true, 1},
};

TEST_F(FryingRulesTest, AFryingDonutGoesThroughItsPicturesReadyOverdoneBurntAndGone) {
    Donut_Level3* s = enterPastIntro();
    drag(0, fryerPoint());
    ASSERT_EQ(s->dropCount, 1);
    EXPECT_EQ(audio().calls().back().call, "playEffect");
    EXPECT_EQ(audio().calls().back().file, "fry_donut.mp3");
    EXPECT_TRUE(audio().calls().back().loop);
    EXPECT_TRUE(s->progressFrames[0]->isVisible());
    EXPECT_TRUE(s->oils[0]->isVisible());
    EXPECT_EQ(s->markOf(0), FryMark::kFried);

    double now = 0;
    for (const Moment& m : kTimeline) {
        SCOPED_TRACE(m.at);
        runFor(m.at - now);
        now = m.at;
        EXPECT_EQ(s->donuts[0]->texture(), picture(m.picture));
        EXPECT_EQ(s->stageOf(0), m.stage);
        EXPECT_EQ(s->donuts[0]->isVisible(), m.shown);
        EXPECT_EQ(s->smokes[0] != nullptr, m.smoke);
        EXPECT_EQ(audio().count("playEffect", "fry_ready.mp3"), m.dings);
        EXPECT_NEAR(s->progressBars[0]->percentage(), std::min(100.0, 100 * m.at / 9), 1.0);
    }
    // Burnt: the stop of all effects at 9.5 s ended the frying loop, and nothing counted.
    EXPECT_TRUE(fryingLoopsStopped());
    EXPECT_EQ(s->platedIndex, -1);
}

TEST_F(FryingRulesTest, AReadyDonutTakenOutIsPlatedAsSoonAsItTouchesTheStrip) {
    Donut_Level3* s = enterPastIntro();
    drag(0, fryerPoint());
    drag(1, fryerPoint());
    runFor(5);
    press(fryerPoint());
    ASSERT_EQ(s->selectedDonut, 0);
    // The stop comes after the pick-up sound: it silences both, and the other donut's loop.
    EXPECT_GT(lastCall("stopAllEffects"), lastCall("playEffect", "tool_pick_up.mp3"));
    EXPECT_TRUE(fryingLoopsStopped());
    EXPECT_FALSE(s->progressFrames[0]->isVisible());
    EXPECT_FALSE(s->oils[0]->isVisible());
    EXPECT_EQ(s->stageOf(0), DonutStage::kReady);
    const auto shownWhenTaken = s->donuts[0]->texture();

    moveTo(stripPoint());
    // Plated while the finger is still down.
    EXPECT_EQ(s->platedIndex, 0);
    EXPECT_EQ(s->selectedDonut, Donut_Level3::kPlatedThisTouch);
    EXPECT_EQ(s->stageOf(0), DonutStage::kPlated);
    EXPECT_EQ(s->markOf(0), FryMark::kPlated);
    EXPECT_TRUE(logged("count is 0"));
    // The rest of the touch moves nothing.
    moveTo(fryerPoint());
    EXPECT_FALSE(s->platedDonuts[0]->isVisible());
    runFor(0.3);
    EXPECT_TRUE(s->platedDonuts[0]->isVisible());
    EXPECT_FALSE(s->donuts[0]->isVisible());
    EXPECT_NEAR(s->donuts[0]->position().x, s->rightPlaces[0].x, 0.01);
    EXPECT_NEAR(s->donuts[0]->position().y, s->rightPlaces[0].y, 0.01);
    EXPECT_EQ(s->donuts[0]->texture(), shownWhenTaken);
    const int backSounds = audio().count("playEffect", "tool_back_to_place.mp3");
    release();
    EXPECT_EQ(audio().count("playEffect", "tool_back_to_place.mp3"), backSounds);
    EXPECT_EQ(s->selectedDonut, Donut_Level3::kNoDonut);
    // Donut 1 fries on: only a taken-out donut stops its timer.
    EXPECT_NE(s->donuts[1]->numberOfRunningActions(), 0);
}

TEST_F(FryingRulesTest, EachPlatedDonutFillsTheNextRightPlaceInOrder) {
    Donut_Level3* s = enterPastIntro();
    fryAndPlate(3);
    runFor(0.4);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(s->platedDonuts[k]->isVisible()) << k;
        EXPECT_EQ(s->platedDonuts[k]->position(), s->rightPlaces[k]);
    }
    EXPECT_FALSE(s->platedDonuts[3]->isVisible());
}

// Where a ready donut taken out is let go: anywhere but the strip, it is lost.
struct LetGo {
    const char* where;
    Vec2 (*point)(const Donut_Level3&);
};
const LetGo kLostPlaces[] = {
    {"on the table", [](const Donut_Level3& s) { return s.design.screen(384, 150); }},
    {"over the fryer", [](const Donut_Level3& s) { return s.fryer->position(); }},
    {"over the left plate", [](const Donut_Level3& s) { return s.leftPlate->position(); }},
};

TEST_F(FryingRulesTest, AReadyDonutLetGoAnywhereButTheStripIsLost) {
    for (const LetGo& place : kLostPlaces) {
        SCOPED_TRACE(place.where);
        Donut_Level3* s = enterPastIntro();
        drag(0, fryerPoint());
        runFor(5);
        const Vec2 taken = s->donuts[0]->position();
        press(fryerPoint());
        moveTo(place.point(*s));
        release();
        EXPECT_FALSE(s->donuts[0]->isVisible());
        EXPECT_EQ(s->donuts[0]->position(), taken);
        EXPECT_EQ(s->platedIndex, -1);
        // Lost for good: it burns unseen and never comes back.
        runFor(6);
        EXPECT_FALSE(s->donuts[0]->isVisible());
        EXPECT_EQ(s->smokes[0], nullptr);
    }
}

TEST_F(FryingRulesTest, ARawDonutLetGoOutsideTheFryerGoesBackToItsPlace) {
    Donut_Level3* s = enterPastIntro();
    press(gripOf(3));
    moveTo(s->design.screen(384, 150));
    // A raw donut over the strip is not plated: it has not been fried.
    moveTo(stripPoint());
    EXPECT_EQ(s->platedIndex, -1);
    release();
    EXPECT_EQ(s->donuts[3]->position(), s->leftPlaces[3]);
    EXPECT_EQ(s->stageOf(3), DonutStage::kRaw);
    EXPECT_EQ(s->dropCount, 0);
    EXPECT_FALSE(s->donuts[6]->isVisible());
    EXPECT_EQ(audio().calls().back().file, "tool_back_to_place.mp3");
}

TEST_F(FryingRulesTest, TheNextDonutOfThePoolFadesInWhereTheDroppedOneLay) {
    Donut_Level3* s = enterPastIntro();
    const int dropped[] = {2, 0, 5};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int next = 6 + k;
        drag(dropped[k], fryerPoint());
        engine::Sprite* refill = s->donuts[next];
        EXPECT_TRUE(refill->isVisible());
        EXPECT_EQ(refill->position(), s->leftPlaces[dropped[k]]);
        EXPECT_EQ(refill->localZOrder(), dropped[k] + 1);
        EXPECT_EQ(s->stageOf(next), DonutStage::kRaw);
        EXPECT_EQ(refill->opacity(), 0);
        runFor(0.95);
        EXPECT_EQ(refill->opacity(), 0);
        runFor(0.5);
        EXPECT_GT(refill->opacity(), 0);
        EXPECT_LT(refill->opacity(), 255);
        runFor(0.6);
        EXPECT_EQ(refill->opacity(), 255);
        EXPECT_FALSE(s->donuts[next + 1]->isVisible());
    }
}

TEST_F(FryingRulesTest, BurntDonutsDoNotCountTowardsTheFinish) {
    Donut_Level3* s = enterPastIntro();
    for (int k = 0; k < 4; ++k)
        dropNextRaw();
    runFor(10);
    EXPECT_EQ(s->platedIndex, -1);
    EXPECT_FALSE(s->nextButton->isVisible());
    EXPECT_FALSE(s->nextButton->isEnabled());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(s->donuts[i]->isVisible());
    // Four drops took four donuts of the pool; the plate is full again.
    EXPECT_TRUE(s->donuts[9]->isVisible());
    EXPECT_FALSE(s->donuts[10]->isVisible());
}

TEST_F(FryingRulesTest, EveryStopOfTheEffectsEndsTheFryingLoopsOfAllDonuts) {
    Donut_Level3* s = enterPastIntro();
    // A touch that ends stops them: a raw donut put back while two fry.
    drag(0, fryerPoint());
    runFor(0.5);
    drag(1, fryerPoint());
    ASSERT_FALSE(fryingLoopsStopped());
    press(gripOf(2));
    release();
    EXPECT_TRUE(fryingLoopsStopped());
    // Taking a ready one out stops them.
    drag(3, fryerPoint());
    runFor(4.5);
    ASSERT_FALSE(fryingLoopsStopped());
    press(fryerPoint());
    EXPECT_TRUE(fryingLoopsStopped());
    moveTo(stripPoint());
    release();
    // A donut burning stops them.
    drag(4, fryerPoint());
    ASSERT_FALSE(fryingLoopsStopped());
    runFor(9.6);
    EXPECT_TRUE(fryingLoopsStopped());
    EXPECT_EQ(s->platedIndex, 0);
}

TEST_F(FryingRulesTest, TheFourthPlatedDonutBringsTheNextButtonOneAndAHalfSecondsLater) {
    Donut_Level3* s = enterPastIntro();
    fryAndPlate(3);
    dropNextRaw();
    runFor(4.6);
    const int bursts = audio().count("playEffect", "particle.mp3");
    ASSERT_GE(takeOutAndPlate(), 0);
    ASSERT_EQ(s->platedIndex, 3);
    runFor(1.4);
    EXPECT_FALSE(s->nextButton->isVisible());
    EXPECT_TRUE(s->nextButton->isEnabled());
    EXPECT_EQ(audio().count("playEffect", "particle.mp3"), bursts + 1);
    runFor(0.2);
    EXPECT_TRUE(s->nextButton->isVisible());
    EXPECT_EQ(audio().count("playEffect", "particle.mp3"), bursts + 2);
    EXPECT_TRUE(s->touchListener->isEnabled());

    // The next button opens the step-finished pop-up, not step 4.
    tap(s->nextButton->position());
    runFor(0.5);
    EXPECT_EQ(step(), s);
    EXPECT_FALSE(s->touchListener->isEnabled());
}

TEST_F(FryingRulesTest, TheSixthPlatedDonutSendsTheLeftPlateAndItsRawDonutsOut) {
    Donut_Level3* s = enterPastIntro();
    fryAndPlate(5);
    const Vec2 plateBefore = s->leftPlate->position();
    // Refills stopped at the fifth: this drop leaves its place empty.
    const int dropped = dropNextRaw();
    const int poolUsed = s->dropCount + 5;
    EXPECT_FALSE(s->donuts[poolUsed]->isVisible());
    runFor(4.6);
    ASSERT_GE(takeOutAndPlate(), 0);
    ASSERT_EQ(s->platedIndex, 5);
    runFor(0.5);
    const float outX = -500 * s->scaleX;
    EXPECT_FLOAT_EQ(s->leftPlate->position().x, outX);
    EXPECT_FLOAT_EQ(s->leftPlate->position().y, plateBefore.y);
    int rawOut = 0;
    for (int j = 0; j < poolUsed; ++j)
        if (s->stageOf(j) == DonutStage::kRaw && s->donuts[j]->isVisible()) {
            EXPECT_FLOAT_EQ(s->donuts[j]->position().x, outX) << j;
            ++rawOut;
        }
    EXPECT_EQ(rawOut, 5);
    EXPECT_NE(dropped, -1);
}

// More donuts plated than the right plate has places: the extra ones lie on the last place.
TEST_F(FryingRulesTest, PlatingPastTheEighteenthPlaceLeavesTheDonutOnTheLast) {
    Donut_Level3* s = enterPastIntro();
    // Twenty donuts frying at once.
    for (int k = 0; k < 20; ++k)
        dropNextRaw();
    runFor(4.5 - 20 * 7 * kFrame);
    std::vector<int> order;
    for (int tries = 0; tries < 200 && order.size() < 20; ++tries)
        if (const int taken = takeOutAndPlate(); taken >= 0)
            order.push_back(taken);
    ASSERT_EQ(s->platedIndex, 19);
    runFor(0.4);
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(s->donuts[order[k]]->position(), s->rightPlaces[std::min<size_t>(k, 17)]) << k;
    for (engine::Sprite* picture : s->platedDonuts)
        EXPECT_TRUE(picture->isVisible());
}

// A long session: every donut of the pool dropped into the fryer and burnt. Refills stop with
// the last donut of the pool, and the plate then empties.
TEST_F(FryingRulesTest, UsingUpThePoolStopsTheRefillsWithoutACrash) {
    Donut_Level3* s = enterPastIntro();
    int drops = 0;
    while (dropNextRaw() >= 0)
        ++drops;
    EXPECT_EQ(drops, Donut_Level3::kPoolSize);
    EXPECT_EQ(s->dropCount, Donut_Level3::kPoolSize);
    runFor(10);
    for (int i = 0; i < Donut_Level3::kPoolSize; ++i)
        EXPECT_FALSE(s->donuts[i]->isVisible()) << i;
    EXPECT_EQ(s->platedIndex, -1);
    // The step goes on: touches on the empty plate take nothing.
    press(s->leftPlaces[0]);
    EXPECT_EQ(s->selectedDonut, Donut_Level3::kNoDonut);
    release();
}

} // namespace
