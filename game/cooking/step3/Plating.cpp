// The touch of the frying step: picking raw donuts off the left plate and ready ones out of the
// fryer, dropping into the fryer, plating over the right plate's strip, and the left plate
// leaving after the sixth plated donut.

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step3/FryingTables.h"

#include <algorithm>

using namespace engine;
using namespace frying;

namespace {

constexpr const char* kTag = "Donut_Level3";

} // namespace

int Donut_Level3::donutAt(Vec2 point) const {
    for (int i = 0; i < kPoolSize; ++i) {
        const DonutStage stage = stageOf(i);
        if ((stage == DonutStage::kRaw || stage == DonutStage::kReady) && donuts[i]->isVisible() &&
            donuts[i]->boundingBox().containsPoint(point))
            return i;
    }
    return kNoDonut;
}

void Donut_Level3::onTouchesBegan(const std::vector<Touch*>& touches) {
    const int i = donutAt(convertToNodeSpace(touches.front()->location));
    if (i != kNoDonut)
        pickUp(i);
}

void Donut_Level3::pickUp(int i) {
    Sprite* donut = donuts[i];
    selectedDonut = i;
    handHint->setVisible(false);
    audio().playEffect("tool_pick_up.mp3");
    savedPosition = donut->position();
    if (stageOf(i) != DonutStage::kReady)
        return;
    // Out of the fryer: the stop silences the frying loops and the pick-up sound alike, and the
    // donut keeps the picture it has, ready, with its timer stopped.
    DelaySound(kSoundStopAll);
    progressFrames[i]->setVisible(false);
    oils[i]->setVisible(false);
    donut->stopAllActions();
}

void Donut_Level3::onTouchesMoved(const std::vector<Touch*>& touches) {
    const Vec2 point = convertToNodeSpace(touches.front()->location);
    log(kTag, "Move: X= %f  and  Y=%f", point.x, point.y);
    if (selectedDonut < 0)
        return;
    const int i = selectedDonut;
    donuts[i]->setPosition(point);
    if (markOf(i) == FryMark::kFried && donuts[i]->boundingBox().intersectsRect(plateStrip->boundingBox()))
        plate(i);
}

void Donut_Level3::plate(int i) {
    ++platedIndex;
    const int k = platedIndex;
    log(kTag, "count is %d", k);
    onFeedBackSound();

    // Past the last place a donut lies on the last one.
    const int place = std::min(k, kRightPlaces - 1);
    run(donuts[i], sequence(moveTo(kPlateMove, rightPlaces[place]), hide()));
    run(platedDonuts[place], sequence(wait(kPlateMove), show()));
    setStage(i, DonutStage::kPlated);
    setMark(i, FryMark::kPlated);

    if (k == kFinishAt)
        run(this, sequence(wait(kFinishWait), call([this] { DelayTask(kTaskFinish); })));
    else if (k == kSlideOutAt)
        slideLeftPlateOut();
    selectedDonut = kPlatedThisTouch;
}

// The left plate and the raw donuts still on it slide out to the left.
void Donut_Level3::slideLeftPlateOut() {
    const float outX = kOutX * scaleX;
    const int last = std::min(dropCount + kLeftPlaces - 1, kPoolSize - 1);
    for (int j = 0; j <= last; ++j)
        if (stageOf(j) == DonutStage::kRaw)
            run(donuts[j], moveTo(kSlideOutTime, {outX, donuts[j]->position().y}));
    run(leftPlate, moveTo(kSlideOutTime, {outX, leftPlate->position().y}));
}

void Donut_Level3::onTouchesEnded(const std::vector<Touch*>& touches) {
    const Vec2 point = convertToNodeSpace(touches.front()->location);
    log(kTag, "Move: X= %f  and  Y=%f", point.x, point.y);
    if (selectedDonut >= 0)
        letGo(selectedDonut);
    selectedDonut = kNoDonut;
}

void Donut_Level3::letGo(int i) {
    audio().stopAllEffects();
    audio().playEffect("tool_back_to_place.mp3");
    Sprite* donut = donuts[i];
    if (stageOf(i) == DonutStage::kRaw && donut->boundingBox().intersectsRect(fryerArea->boundingBox())) {
        dropIntoFryer(i);
        return;
    }
    // A ready donut let go anywhere but over the strip is lost; a raw one goes back to its place.
    if (stageOf(i) == DonutStage::kReady)
        donut->setVisible(false);
    donut->setPosition(savedPosition);
}
