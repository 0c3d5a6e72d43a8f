// Rolling: the roller follows the finger, and each tenth of a second it spends over the dough is
// one step of the fourteen that roll the lump flat.

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/NodeActions.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/app/Calm.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/CueTable.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step2/Layout.h"

using namespace engine;
using namespace step2;

namespace {

// The sheet's picture at each even step; odd steps keep the picture they have.
constexpr PictureCue<Donut_Level2> kDoughAtStep[] = {
    {2, member<&Donut_Level2::dough>, kDoughPictures[1]},
    {4, member<&Donut_Level2::dough>, kDoughPictures[2]},
    {6, member<&Donut_Level2::dough>, kDoughPictures[3]},
    {8, member<&Donut_Level2::dough>, kDoughPictures[4]},
    {10, member<&Donut_Level2::dough>, kDoughPictures[5]},
    {12, member<&Donut_Level2::dough>, kDoughPictures[6]},
    {14, member<&Donut_Level2::dough>, kDoughPictures[7]},
};

constexpr const char* kPickUpSound = "tool_pick_up.mp3";
constexpr const char* kBackSound = "tool_back_to_place.mp3";

} // namespace

void Donut_Level2::pickUp(int tool) {
    selectedTool = tool;
    handHint->setVisible(false);
    audio().playEffect(kPickUpSound);
}

void Donut_Level2::roll(Vec2 point) {
    rollerTool.follow(point);
    probe.follow(point);
    // The wait on the background is the rate limit: while it runs, no step counts.
    if (probe.meets(*doughArea) && bg->numberOfRunningActions() == 0)
        rollingStep();
}

void Donut_Level2::rollingStep() {
    doughGrid->stopActionByTag(kRippleTag);
    Action* ripple = run(doughGrid, waves3D(kRippleSeconds, {kRippleColumns, kRippleRows}, kRippleWaves,
                                            calmAmplitude(kRippleAmplitude)));
    ripple->setTag(kRippleTag);
    run(bg, wait(kRollInterval));
    if (!soundVar)
        soapSound(kGuardedSoundPlays);
    ++rollCount;
    log(kLogTag, "count is %d", rollCount);
    if (const auto* cue = cueFor(kDoughAtStep, rollCount))
        cue->node(*this)->setTexture(cue->picture);
    if (rollCount == kRollSteps)
        rollingDone();
}

void Donut_Level2::rollingDone() {
    doughGrid->stopAllActions();
    TouchStatus(false);
    selectedTool = kToolDone;
    tableFloor->setOpacity(0);
    taskNumber = kCutterTurn;
    run(roller,
        sequence(wait(0.2), call([this] { DelayParticle(kStarsBurst, dough, cooking::centreOf(dough)); }),
                 moveTo(1, screen(kRollerStart)), call([this] { DelayTask(kCuttingTask); })));
}

// Let go before the dough is flat: the roller goes home and the count stays for the next stroke.
void Donut_Level2::returnRoller() {
    audio().stopAllEffects();
    audio().playEffect(kBackSound);
    TouchStatus(false);
    doughGrid->stopAllActions();
    rollerTool.returnHome(0.25, DraggableTool::Restore::None, [this] {
        pointAtRoller();
        TouchStatus(true);
    });
}
