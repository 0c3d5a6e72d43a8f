/*
 * Turns the moves of the finger into the two stirrings of the batter. moveMixer places the mixer
 * and, while the background has no running action, calls stirTick, which starts a wait there, adds
 * a ripple and shows the next bowl frame. mixStep runs on from the first mixing into the second:
 * rows 0 to 3 belong to one, 4 to 9 to the other. The background's tag tells whether whirr and
 * sound are running, so it must be cleared before a later tick can start them again.
 */
#include "game/cooking/step1/Donut_Level1.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/NodeActions.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Calm.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/CueTable.h"
#include "game/cooking/step1/Step1Places.h"

using namespace engine;
using namespace step1;

namespace {

// The mixer follows the finger only inside this box over the bowl (x screen, y uniform).
constexpr float kZoneLeft = 205, kZoneRight = 470, kZoneBottom = 410, kZoneTop = 600;
// A stirring tick every 3 s of stirring, timed by a wait on the background.
constexpr double kTick = 3;
constexpr double kWhirrFrame = 0.1;
constexpr const char* kMixerAtRest = "scene1_mixer1.png";
constexpr int kStirSound = 5;
constexpr int kBowlBurst = 1;
constexpr int kNextButtonSparkle = 2;
constexpr double kAfterFirst = 1;
constexpr double kBeforeNextButton = 2;

// The liquid's ripple on each tick: forever, one more on every tick.
struct Waves {
    double duration;
    GridSize grid;
    int waves;
    float amplitude;
};
constexpr Waves kWaterWaves{10, {5, 8}, 15, 4};
constexpr Waves kMilkWaves{10, {10, 8}, 10, 10};

// One bowl frame a tick, by mixStep before the tick.
struct FrameRow {
    int number;
    NodeOf<Donut_Level1> shows;
    const char* picture;
    // Entries left out are null and are skipped by applyBowlFrame.
    std::array<NodeOf<Donut_Level1>, 5> hides{};
};
// The liquid's sprite takes the mixed pictures, so the row that opens each mixing hides the loose
// ingredients now stirred in. The egg cracks need lambdas because `member` reads a whole member,
// not one element of an array.
constexpr FrameRow kFrames[] = {
    {0,
     member<&Donut_Level1::bowlWater>,
     "scene1_bowl_ani1.png",
     {member<&Donut_Level1::bowlSugar>, member<&Donut_Level1::bowlSoda>, member<&Donut_Level1::bowlButter>,
      [](const Donut_Level1& s) { return s.eggCracks[1]; },
      [](const Donut_Level1& s) { return s.eggCracks[2]; }}},
    {1, member<&Donut_Level1::bowlWater>, "scene1_bowl_ani2.png"},
    {2, member<&Donut_Level1::bowlWater>, "scene1_bowl_ani3.png"},
    {3, member<&Donut_Level1::bowlWater>, "scene1_bowl_ani4.png"},
    {4,
     member<&Donut_Level1::bowlMilk>,
     "scene1_bowl_ani5.png",
     {member<&Donut_Level1::bowlFlour>, member<&Donut_Level1::bowlSalt>, member<&Donut_Level1::bowlWater>}},
    {5, member<&Donut_Level1::bowlMilk>, "scene1_bowl_ani6.png"},
    {6, member<&Donut_Level1::bowlMilk>, "scene1_bowl_ani7.png"},
    {7, member<&Donut_Level1::bowlMilk>, "scene1_bowl_ani8.png"},
    {8, member<&Donut_Level1::bowlMilk>, "scene1_bowl_ani9.png"},
    {9, member<&Donut_Level1::bowlMilk>, "scene1_bowl_ani10.png"},
};

} // namespace

// Any tool number but the first mixing gives the milk's grid, so the answer means something only
// during a mixing.
GridNode* Donut_Level1::mixingGrid() const {
    return toolNumber == kFirstMixing ? waterGrid : milkGrid;
}

void Donut_Level1::moveMixer() {
    const bool inZone = touchWorld.x >= kZoneLeft * scaleX && touchWorld.x <= kZoneRight * scaleX &&
                        touchWorld.y >= kZoneBottom * scaleMin + offsetY &&
                        touchWorld.y <= kZoneTop * scaleMin + offsetY;
    // Outside the zone the mixer keeps its last place, and the test below still runs: it goes on
    // stirring there as long as it meets the drop zone.
    if (inZone)
        mixer->setPosition(touchWorld);
    // The timer's end is seen by the next move: a finger held perfectly still does not stir.
    if (worldBoxOf(*mixer).intersectsRect(worldBoxOf(*dropZone)) && mixer->tag() == kReady &&
        background->numberOfRunningActions() == 0)
        stirTick();
}

void Donut_Level1::stirTick() {
    // This wait keeps the background busy, so moves in the next 3 s cannot tick again. Any other
    // action run on the background would hold up the stirring too.
    run(background, wait(kTick));
    if (background->tag() != kReady) {
        background->setTag(kReady);
        DelaySound(kStirSound);
        run(mixer, repeatForever(animate({"scene1_mixer2.png", "scene1_mixer3.png"}, kWhirrFrame)));
    }
    const Waves& waves = toolNumber == kFirstMixing ? kWaterWaves : kMilkWaves;
    run(mixingGrid(),
        repeatForever(waves3D(waves.duration, waves.grid, waves.waves, calmAmplitude(waves.amplitude))));

    // applyBowlFrame uses its row unchecked, so a step without a row must stop here.
    const FrameRow* row = cueFor(kFrames, mixStep);
    if (!row)
        return;
    applyBowlFrame(mixStep);
    ++mixStep;
    // In one unbroken hold the ticks come at 0, 3, 6 and 9 s at the soonest, so the first mixing
    // ends about 9 s after it began.
    if (mixStep == kFirstMixingEnd)
        endFirstMixing();
    else if (mixStep == kSecondMixingEnd)
        endSecondMixing();
}

void Donut_Level1::applyBowlFrame(int step) {
    const FrameRow* row = cueFor(kFrames, step);
    for (auto hidden : row->hides)
        if (hidden)
            hidden(*this)->setVisible(false);
    row->shows(*this)->setTexture(row->picture);
}

void Donut_Level1::endFirstMixing() {
    // Must come before the run below, which it would otherwise cancel. It also ends the whirr,
    // which would replace the resting picture again.
    mixer->stopAllActions();
    mixer->setTexture(kMixerAtRest);
    mixer->setTag(kDone);
    TouchStatus(false);
    DelaySound(kStopSounds);
    // The first tick of the second mixing sees this tag and starts sound and whirr anew.
    background->setTag(kDone);
    toolInHand = 0;
    waterGrid->stopAllActions();
    run(mixer, sequence(moveTo(kLeave, screen(kMixerAway)), hide(), burstThenNext(kAfterFirst)));
}

void Donut_Level1::endSecondMixing() {
    mixer->stopAllActions();
    mixer->setTexture(kMixerAtRest);
    mixer->setTag(kDone);
    TouchStatus(false);
    DelaySound(kStopSounds);
    toolInHand = 0;
    milkGrid->stopAllActions();
    const Vec2 bowlCentre = cooking::centreOf(bowlFront);
    // No tool follows, so this ends without burstThenNext: the burst, then 2 s later the sparkle
    // on the next button.
    run(mixer, sequence(moveTo(kLeave, screen(kMixerAway)), hide(),
                        call([this, bowlCentre] { DelayParticle(kBowlBurst, bowlFront, bowlCentre); }),
                        wait(kBeforeNextButton), call([this] {
                            DelayParticle(kNextButtonSparkle, nextButton, cooking::centreOf(nextButton));
                            TouchStatus(true);
                        })));
}

// mixStep is kept, so the next hold goes on with the frame after the last one shown.
void Donut_Level1::letGoOfMixer() {
    mixer->stopAllActions();
    mixer->setTexture(kMixerAtRest);
    DelaySound(kStopSounds);
    // The pending tick's wait goes too, so that the next hold ticks at once.
    background->setTag(kDone);
    background->stopAllActions();
    mixingGrid()->stopAllActions();
    run(mixer, sequence(moveTo(kGoBack, uniform(kMixerReady)), call([this] { HandIndication(); })));
}
