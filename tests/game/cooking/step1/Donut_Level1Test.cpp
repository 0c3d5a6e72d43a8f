// The batter step's rules where a slip would show: the tray turning into the soda box out of
// sight, the plate's scale, drops and let-goes, the picks that ask for more, the times between
// tools, the mixer and the way the stirring pauses, and the frame during a drag.
#include "tests/game/cooking/step1/Step1Test.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/GridNode.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Globals.h"
#include "game/popups/RingAlertExtra.h"

#include <cmath>

namespace {

using engine::Vec2;
using step1test::Step1Test;

class Donut_Level1Test : public Step1Test {};

TEST_F(Donut_Level1Test, TheFirstToolComesOnlyAfterTheIntroAndOnlyOnce) {
    useSize(768, 1024);
    s = enterStep<Donut_Level1>();
    stepSeconds(3);
    EXPECT_EQ(s->toolNumber, 0);
    EXPECT_FALSE(s->touchListener->isEnabled());
    closeIntro();
    frames(1);
    EXPECT_EQ(s->toolNumber, Donut_Level1::kSugar);
    // A later pop-up closing only gives touch back.
    RingIndex = kRingClosed;
    frames(2);
    EXPECT_EQ(s->toolNumber, Donut_Level1::kSugar);
}

TEST_F(Donut_Level1Test, TheSodaBoxIsMadeOffScreen) {
    start();
    playTo(Donut_Level1::kSugar);
    pourNow();
    // The soda's ToolEntry comes 7.1 s after the drop.
    for (int i = 0; i < 10 / kFrame && s->toolNumber < Donut_Level1::kSoda; ++i)
        frames(1);
    ASSERT_EQ(s->toolNumber, Donut_Level1::kSoda);
    stepSeconds(0.5);
    EXPECT_EQ(s->sugarTray->texture(), picture("scene1_soda_back.png"));
    EXPECT_GT(s->sugarTray->position().x - s->sugarTray->boundingBox().size.width / 2, 768.f);
    EXPECT_EQ(s->trayFront->opacity(), 0);
    stepSeconds(0.7);
    EXPECT_EQ(s->sugarTray->position(), (Vec2{599, 261}));
}

TEST_F(Donut_Level1Test, ThePlateComesBackForTheEggsAtTheFullScale) {
    start(1080, 1920);
    playTo(Donut_Level1::kButter);
    EXPECT_FLOAT_EQ(s->eggPlate->scale(), 0.81f * s->scaleMin);
    playTo(Donut_Level1::kEggs);
    EXPECT_FLOAT_EQ(s->eggPlate->scale(), s->scaleMin);
    EXPECT_EQ(s->eggPlate->texture(), picture("scene1_egg_plate.png"));
    EXPECT_EQ(s->eggs[1]->position(), s->eggHome[1]);
}

TEST_F(Donut_Level1Test, ADragDropsOnTheFirstMoveThatOverlapsTheZone) {
    start();
    playTo(Donut_Level1::kSugar);
    press(centreOf(*s->sugarTray));
    EXPECT_EQ(s->toolInHand, 1);
    EXPECT_TRUE(s->bowlHand->isVisible());
    const Vec2 target = centreOf(*s->dropZone);
    const Vec2 from = centreOf(*s->sugarTray);
    for (int i = 1; i <= 40 && s->toolInHand == 1; ++i) {
        const float t = static_cast<float>(i) / 40;
        const bool metBefore = worldBoxOf(*s->sugarTray).intersectsRect(worldBoxOf(*s->dropZone));
        EXPECT_FALSE(metBefore) << "still held after overlapping";
        moveTo(from + (target - from) * t, 1);
    }
    EXPECT_EQ(s->toolInHand, 0);
    EXPECT_EQ(s->sugarTray->tag(), Donut_Level1::kDone);
    EXPECT_FALSE(s->touchListener->isEnabled());
    EXPECT_FALSE(s->bowlHand->isVisible());
    release();
}

// Let go away from the bowl: the picture it shows at once and once it is back.
struct LetGo {
    int tool;
    const char* atOnce;
    const char* back;
};

TEST_F(Donut_Level1Test, LetGoToolsGoBackWithTheirPictures) {
    const LetGo cases[] = {
        {Donut_Level1::kSugar, "scene1_suger_back.png", "scene1_suger_back.png"},
        {Donut_Level1::kSoda, "scene1_soda_back.png", "scene1_soda_back.png"},
        {Donut_Level1::kWater, "scene1_jug_shadow.png", "scene1_jug_shadow.png"},
        {Donut_Level1::kFlour, "scene1_flour2.png", "scene1_flour1.png"},
        {Donut_Level1::kSalt, "scene1_salt.png", "scene1_salt1.png"},
        {Donut_Level1::kMilk, "scene1_milk_back.png", "scene1_milk_back.png"},
    };
    start();
    for (const LetGo& c : cases) {
        playTo(c.tool);
        engine::Sprite* node = current();
        const Vec2 home = node->position();
        dragNodeTo(*node, home + Vec2{-60, 40}, 4);
        EXPECT_EQ(node->texture(), picture(c.atOnce)) << c.tool;
        EXPECT_FALSE(s->touchListener->isEnabled());
        stepSeconds(0.55);
        EXPECT_EQ(node->position(), home) << c.tool;
        EXPECT_EQ(node->texture(), picture(c.back)) << c.tool;
        stepSeconds(0.35);
        EXPECT_TRUE(s->touchListener->isEnabled()) << c.tool;
    }
}

// Time from the drop to the next tool's ToolEntry.
struct NextAfter {
    int tool;
    double seconds;
};

TEST_F(Donut_Level1Test, EachPourTakesItsTimeBeforeTheNextTool) {
    const NextAfter cases[] = {{Donut_Level1::kSugar, 7.1},  {Donut_Level1::kSoda, 7.1},
                               {Donut_Level1::kButter, 3.1}, {Donut_Level1::kWater, 7.0},
                               {Donut_Level1::kFlour, 7.1},  {Donut_Level1::kSalt, 4.0},
                               {Donut_Level1::kMilk, 7.2}};
    start();
    for (const NextAfter& c : cases) {
        playTo(c.tool);
        engine::Sprite* node = current();
        press(centreOf(*node));
        // Straight onto the zone in one move: the drop happens in this frame.
        moveTo(centreOf(*s->dropZone), 1);
        ASSERT_EQ(s->toolInHand, 0) << c.tool;
        release();
        const int frames = static_cast<int>(std::lround(c.seconds / kFrame)) - 1;
        this->frames(frames - 2);
        EXPECT_EQ(s->toolNumber, c.tool) << c.tool;
        this->frames(3);
        EXPECT_EQ(s->toolNumber, c.tool + 1) << c.tool;
    }
}

TEST_F(Donut_Level1Test, TheSecondEggBringsTheWaterAfterItsTime) {
    start();
    playTo(Donut_Level1::kEggs);
    pourNow(1);
    EXPECT_EQ(s->eggsCracked, 1);
    EXPECT_EQ(s->eggs[1]->tag(), Donut_Level1::kReady);
    waitReady();
    pourNow(2);
    EXPECT_EQ(s->eggsCracked, 2);
    stepSeconds(3.6);
    EXPECT_EQ(s->toolNumber, Donut_Level1::kEggs);
    stepSeconds(0.2);
    EXPECT_EQ(s->toolNumber, Donut_Level1::kWater);
    EXPECT_TRUE(s->eggCracks[1]->isVisible());
    EXPECT_EQ(s->eggCracks[2]->texture(), picture("scne1_egg_ani4.png"));
}

TEST_F(Donut_Level1Test, AnEggInsideThePlateClicksTwiceAndThePlateAloneHoldsNothing) {
    start();
    playTo(Donut_Level1::kEggs);
    // On the plate, off both eggs, before any egg was picked: nothing is held.
    const engine::Rect plate = worldBoxOf(*s->eggPlate);
    audio().clear();
    tap({plate.midX(), plate.minY() + 4});
    EXPECT_EQ(s->toolInHand, 0);
    EXPECT_EQ(s->heldEgg, 0);
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 0);
    EXPECT_TRUE(s->pickHand->isVisible());

    audio().clear();
    press(centreOf(*s->eggs[1]));
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 2);
    EXPECT_EQ(s->heldEgg, 1);
    EXPECT_EQ(s->eggs[1]->texture(), picture("scene1_egg1_2.png"));
    release();
    stepSeconds(0.55);
    EXPECT_EQ(s->eggs[1]->position(), s->eggHome[1]);
    EXPECT_EQ(s->eggs[1]->texture(), picture("scene1_egg1_1.png"));
}

TEST_F(Donut_Level1Test, TheSaltNeedsAnEmptyHandAndTheMilkAStillJug) {
    start();
    playTo(Donut_Level1::kSalt);
    // A finger that already holds the tool (a second finger's touch) does not pick the jar.
    s->toolInHand = 1;
    press(centreOf(*s->saltJar));
    EXPECT_EQ(s->saltJar->texture(), picture("scene1_salt1.png"));
    s->toolInHand = 0;
    release();
    press(centreOf(*s->saltJar));
    EXPECT_EQ(s->saltJar->texture(), picture("scene1_salt.png"));
    moveTo(centreOf(*s->dropZone), 1);
    release();
    playTo(Donut_Level1::kMilk);
    engine::run(s->milkJug, engine::wait(1));
    press(centreOf(*s->milkJug));
    EXPECT_EQ(s->toolInHand, 0);
    release();
    stepSeconds(1.1);
    press(centreOf(*s->milkJug));
    EXPECT_EQ(s->toolInHand, 1);
    release();
}

TEST_F(Donut_Level1Test, TheMixerStaysInItsZoneAndAPauseKeepsTheFrame) {
    start(1080, 1920);
    playTo(Donut_Level1::kFirstMixing);
    EXPECT_FALSE(s->bowlHand->isVisible());
    press(centreOf(*s->mixer));
    EXPECT_FALSE(s->bowlHand->isVisible());
    // Far outside the zone it stays where it was.
    const Vec2 before = s->mixer->position();
    moveTo({1000, 1800}, 1);
    EXPECT_EQ(s->mixer->position(), before);
    EXPECT_EQ(s->mixStep, 1) << "it still overlaps the target, so the move ticked";
    EXPECT_EQ(audio().count("playEffect", "machine_stir.mp3"), 1);
    holdOver(*s->dropZone, 3.2);
    EXPECT_EQ(s->mixStep, 2);
    EXPECT_EQ(s->bowlWater->texture(), picture("scene1_bowl_ani2.png"));
    EXPECT_FALSE(s->bowlSugar->isVisible());
    audio().clear();
    release();
    EXPECT_EQ(audio().count("stopAllEffects"), 1);
    EXPECT_FALSE(s->waterGrid->gridActive());
    waitReady();
    // The next hold ticks at once, from the frame reached, with the sound and the whirr again.
    press(centreOf(*s->mixer));
    moveTo(centreOf(*s->dropZone), 1);
    EXPECT_EQ(s->mixStep, 3);
    EXPECT_EQ(s->bowlWater->texture(), picture("scene1_bowl_ani3.png"));
    EXPECT_EQ(audio().count("playEffect", "machine_stir.mp3"), 1);
    holdOver(*s->dropZone, 3.2);
    EXPECT_EQ(s->mixStep, Donut_Level1::kFirstMixingEnd);
    EXPECT_EQ(s->mixer->tag(), Donut_Level1::kDone);
    EXPECT_EQ(s->toolInHand, 0);
    release();
}

TEST_F(Donut_Level1Test, BackKeyAndMenuDuringADrag) {
    start();
    playTo(Donut_Level1::kSugar);
    press(centreOf(*s->sugarTray));
    moveTo(centreOf(*s->sugarTray) + Vec2{-30, 30}, 2);
    backKey();
    EXPECT_TRUE(popUpOpen());
    EXPECT_FALSE(s->touchListener->isEnabled());
    EXPECT_FALSE(s->menu->isEnabled());
    // The finger lifts under the pop-up; the tray stays in hand until the next touch.
    release();
    EXPECT_EQ(s->toolInHand, 1);
}

} // namespace
