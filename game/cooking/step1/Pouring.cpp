/*
 * Empties the current tool into the bowl: pour chooses by toolNumber, and each pour runs timed
 * sequences side by side on the container, its contents and the sprites in the bowl. These
 * sequences do not wait for one another; they fit only because their times add up, so a time
 * changed in one must be matched in its partners. One sequence of each pour ends in burstThenNext,
 * which calls ToolEntry; only the first egg ends in HandIndication instead, as the second is still
 * to come.
 */
#include "game/cooking/step1/Donut_Level1.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/NodeActions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/step1/Step1Places.h"

using namespace engine;
using namespace step1;

namespace {

// A pour: the container tilts in 0.5 s, pours for 5 s and rights itself in 0.2 s.
constexpr double kTilt = 0.5;
constexpr double kPourTime = 5;
// Longer than the stream by 0.2 s: the sugar tray is tilted at 0.5 s and starts back at 5.7 s,
// while its sugar runs from 0.6 to 5.6 s.
constexpr double kTilted = 5.2;
constexpr double kRight = 0.2;
constexpr float kPourAngle = -50;
constexpr double kAfterPour = 0.5;
constexpr double kBeforeNext = 1;

// Where each container pours from (uniform positions).
constexpr Vec2 kSugarPour{279, 500};
constexpr Vec2 kSodaPour{425, 495};
constexpr Vec2 kButterPour{372, 462};
constexpr Vec2 kWaterPour{398, 548};
constexpr Vec2 kFlourPour{427, 538};
constexpr Vec2 kSaltPour{336, 544};
constexpr Vec2 kMilkPour{317, 517};

// The butter slides off the plate and lands in the bowl (local points).
constexpr Vec2 kButterOffPlate{-40, 87};
constexpr Vec2 kButterInBowl{193, 168};

// The egg goes over the bowl, hops twice on its rim and leaves its shell above (uniform).
constexpr Vec2 kOverBowl{390, 384};
// Indexed by heldEgg, as kBrokenShell is; entry 0 is unused.
constexpr Vec2 kEggLands[] = {{}, {390, 368}, {390, 384}};
constexpr Vec2 kShellAway{181, 552};
constexpr float kEggHop = 20;
constexpr int kEggHops = 2;
// Numbers for changeTexture: egg 1 asks for 8, egg 2 for 9.
constexpr int kBrokenShell[] = {0, 8, 9};
constexpr double kCrackFrame = 0.2;
// The sum of the egg's own steps: 0.5 s to the bowl, 1 s of hops, 0.5 s still and 0.5 s away. The
// crack thus appears as the shell hides.
constexpr double kCrackAfter = 2.5;

constexpr float kSaltAngle = -120;
// The salt jar's shake: one hop of 15 points, the same on every screen.
constexpr float kSaltHop = 15;
constexpr float kMilkAngle = -60;

constexpr int kPowderSound = 1;
constexpr int kButterSound = 2;
constexpr int kPourSound = 3;
constexpr int kCrackSound = 4;
constexpr int kBowlBurst = 1;

} // namespace

// The centre is read when the action is built, not when the burst fires. Put the result at the end
// of one sequence per pour only, since each one that runs calls ToolEntry.
std::unique_ptr<Action> Donut_Level1::burstThenNext(double after) {
    const Vec2 centre = cooking::centreOf(bowlFront);
    return sequence(call([this, centre] { DelayParticle(kBowlBurst, bowlFront, centre); }), wait(after),
                    call([this] { ToolEntry(); }));
}

// The two mixings have no case and fall to the default, as they pour nothing.
void Donut_Level1::pour() {
    switch (toolNumber) {
    case kSugar:
        return pourSugar();
    case kSoda:
        return pourSoda();
    case kButter:
        return pourButter();
    case kEggs:
        return dropEgg();
    case kWater:
        return pourWater();
    case kFlour:
        return pourFlour();
    case kSalt:
        return pourSalt();
    case kMilk:
        return pourMilk();
    default:
        return;
    }
}

// The tray is upright at 5.9 s and starts home; the heap in the bowl is full at 5.6 s, the burst
// comes at 6.1 s and ToolEntry at 7.1 s.
void Donut_Level1::pourSugar() {
    ChangeOrder(1);
    run(sugarTray,
        sequence(moveTo(0, uniform(kSugarPour)), rotateTo(kTilt, kPourAngle), wait(kTilted),
                 rotateTo(kRight, 0), call([this] { ChangeOrder(2); }), moveTo(kGoBack, screen(kTrayRest))));
    // A hidden node still runs its actions, so the emitter can wait unseen and show itself once
    // the tray is tilted.
    run(sugarEmitter, sequence(wait(0.6), show(), call([this] { DelaySound(kPowderSound); }), wait(kPourTime),
                               hide(), call([this] { DelaySound(kStopSounds); })));
    // The heap on the tray shrinks during the same 5 s in which the one in the bowl grows.
    run(traySugar, sequence(wait(0.6), scaleTo(kPourTime, 0)));
    run(bowlSugar,
        sequence(show(), wait(0.6), scaleTo(kPourTime, 1), wait(kAfterPour), burstThenNext(kBeforeNext)));
}

// Same sprite and times as pourSugar, but with its own emitter and no heap shrinking on the tray.
void Donut_Level1::pourSoda() {
    ChangeOrder(1);
    run(sugarTray,
        sequence(moveTo(0, uniform(kSodaPour)), rotateTo(kTilt, kPourAngle), wait(kTilted),
                 rotateTo(kRight, 0), call([this] { ChangeOrder(2); }), moveTo(kGoBack, screen(kTrayRest))));
    run(sodaEmitter, sequence(wait(0.6), show(), call([this] { DelaySound(kPowderSound); }), wait(kPourTime),
                              hide(), call([this] { DelaySound(kStopSounds); })));
    run(bowlSoda,
        sequence(show(), wait(0.6), scaleTo(kPourTime, 1), wait(kAfterPour), burstThenNext(kBeforeNext)));
}

void Donut_Level1::pourButter() {
    ChangeOrder(3);
    run(eggPlate,
        sequence(moveTo(0, uniform(kButterPour)), rotateTo(kTilt, kPourAngle), wait(1.1), rotateTo(kRight, 0),
                 call([this] { ChangeOrder(4); }), moveTo(kGoBack, screen(kTrayRest))));
    // The butter leaves the plate from 0.6 to 1.1 s and hides just as bowlButter shows, so the two
    // sprites pass for one falling piece.
    run(plateButter, sequence(wait(0.6), call([this] { DelaySound(kButterSound); }),
                              moveTo(0.5, kButterOffPlate), hide()));
    // It lands at 1.6 s, where the turn of 0 s removes the -50 degrees it was laid out with, the
    // same angle as the plate's tilt. ToolEntry follows at 3.1 s.
    run(bowlButter, sequence(wait(1.1), show(), moveTo(0.5, kButterInBowl), rotateTo(0, 0), wait(kAfterPour),
                             burstThenNext(kBeforeNext)));
}

void Donut_Level1::dropEgg() {
    // heldEgg must be 1 or 2 here, as entry 0 of the egg arrays is null. The shell's number is
    // captured by value, so a later change of heldEgg does not reach the delayed changeTexture.
    const int k = heldEgg;
    const int shell = kBrokenShell[k];
    run(eggs[k], sequence(moveTo(0.5, uniform(kOverBowl)),
                          jumpTo(1, uniform(kEggLands[k]), kEggHop * scaleMin, kEggHops),
                          call([this, shell] { changeTexture(shell); }), wait(0.5),
                          moveTo(0.5, uniform(kShellAway)), hide()));
    run(eggCracks[k],
        sequence(wait(kCrackAfter), show(), call([this] { DelaySound(kCrackSound); }),
                 animate({"scne1_egg_ani2.png", "scne1_egg_ani3.png", "scne1_egg_ani4.png"}, kCrackFrame)));
    // Counted at the drop, not when the crack has played. The second egg bursts at 2.5 s and calls
    // ToolEntry at 3.7 s, after the crack's frames, which take 0.6 s from 2.5 s on.
    ++eggsCracked;
    if (eggsCracked == 2)
        run(this, sequence(wait(2.5), burstThenNext(1.2)));
    else
        run(this, sequence(wait(3), call([this] { HandIndication(); })));
}

void Donut_Level1::pourWater() {
    waterJug->setTexture("scene1_jug1.png");
    ChangeOrder(5);
    // A child of the jug, so it moves and tilts with it; hidden until the tilt is done at 0.5 s.
    waterEmitter = waterJug->addChild(ParticleSystem::create("waterjug.plist"));
    waterEmitter->setPosition(27, 306);
    waterEmitter->setVisible(false);
    waterEmitter->setRotation(50);
    run(waterJug,
        sequence(moveTo(0, uniform(kWaterPour)), rotateTo(kTilt, kPourAngle), wait(kTilted),
                 rotateTo(kRight, 0), call([this] { ChangeOrder(6); }), call([this] { changeTexture(4); }),
                 moveTo(kGoBack, screen(kJugRest)), wait(0.5), moveTo(kLeave, screen(kJugAway)), hide()));
    run(waterEmitter, sequence(wait(0.5), show(), call([this] { DelaySound(kPourSound); }), wait(kPourTime),
                               hide(), call([this] { DelaySound(kStopSounds); })));
    // ToolEntry comes at 7 s by this sequence alone; it does not wait for the jug to leave the
    // screen.
    run(bowlWater,
        sequence(show(), wait(0.5), scaleTo(kPourTime, 1), wait(kAfterPour), burstThenNext(kBeforeNext)));
}

// Same times as pourSugar: upright at 5.9 s, ToolEntry at 7.1 s. The picture changes only once the
// bag is upright.
void Donut_Level1::pourFlour() {
    ChangeOrder(7);
    run(flourBag, sequence(moveTo(0, uniform(kFlourPour)), rotateTo(kTilt, kPourAngle), wait(kTilted),
                           rotateTo(kRight, 0), call([this] { ChangeOrder(8); }),
                           call([this] { changeTexture(5); }), moveTo(kGoBack, screen(kFlourRest))));
    run(flourEmitter, sequence(wait(0.6), show(), call([this] { DelaySound(kPowderSound); }), wait(kPourTime),
                               hide(), call([this] { DelaySound(kStopSounds); })));
    run(bowlFlour,
        sequence(show(), wait(0.6), scaleTo(kPourTime, 1), wait(kAfterPour), burstThenNext(kBeforeNext)));
}

void Donut_Level1::pourSalt() {
    ChangeOrder(9);
    const Vec2 over = uniform(kSaltPour);
    // The jump lands where it started, so the jar hops on the spot from 0.6 to 1.6 s. It starts
    // back at 2 s, and because the burst is in this sequence it waits for the jar to be home at 3
    // s; ToolEntry follows at 4 s.
    run(saltJar,
        sequence(together(moveTo(0, over), rotateTo(kTilt, kSaltAngle)), wait(0.1),
                 jumpTo(1, over, kSaltHop, 1), wait(0.4),
                 together(moveTo(1, screen(kSaltRest)), rotateTo(0.5, 0), call([this] { ChangeOrder(10); })),
                 burstThenNext(kBeforeNext)));
    // Salt falls from 1.6 s, as the hop lands, to 1.9 s, just before the jar turns back.
    run(saltEmitter, sequence(wait(1.6), show(), call([this] { DelaySound(kPowderSound); }), wait(0.3),
                              hide(), call([this] { DelaySound(kStopSounds); })));
    run(bowlSalt, sequence(show(), wait(1.7), scaleTo(1, 1)));
}

void Donut_Level1::pourMilk() {
    ChangeOrder(11);
    // The turn back takes 0 s and comes at 5.7 s, the moment the stream ends (0.7 + 5).
    run(milkJug,
        sequence(moveTo(0, uniform(kMilkPour)), rotateTo(kTilt, kMilkAngle), wait(kTilted), rotateTo(0, 0),
                 call([this] { ChangeOrder(12); }), moveTo(kGoBack, screen(kMilkRest))));
    // Here the emitter carries the ending and runs on after it is hidden: burst at 6.2 s,
    // ToolEntry at 7.2 s.
    run(milkEmitter,
        sequence(wait(0.7), show(), call([this] { DelaySound(kPourSound); }), wait(kPourTime), hide(),
                 call([this] { DelaySound(kStopSounds); }), wait(kAfterPour), burstThenNext(kBeforeNext)));
    run(bowlMilk, sequence(show(), wait(0.7), scaleTo(kPourTime, 1)));
}
