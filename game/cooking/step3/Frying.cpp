// The frying timeline of a donut dropped into the fryer, the refill of the left plate, and the
// step's timed callbacks.

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/NodeActions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "engine/ui/MenuItemImage.h"
#include "game/cooking/Celebrations.h"
#include "game/cooking/CueTable.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step3/FryingTables.h"

using namespace engine;
using namespace frying;

namespace {

constexpr const char* kFryLoop = "fry_donut.mp3";

// DelaySound: the ready ding; a row without a file stops every effect.
constexpr SoundCue kSounds[] = {{Donut_Level3::kSoundReady, "fry_ready.mp3"}, {Donut_Level3::kSoundStopAll}};

// ChangeTag: the stage a donut's tag becomes.
struct StageChange {
    int number;
    DonutStage stage;
};
constexpr StageChange kStageChanges[] = {{Donut_Level3::kBecomeReady, DonutStage::kReady},
                                         {Donut_Level3::kBecomeOverdone, DonutStage::kOverdone}};
constexpr const char* kSmoke = "smoke.plist";
constexpr int kParticleFirework = 2;
constexpr int kParticleFinish = 5;

// DelayParticle's kinds in this step: the firework on the next button, the finish over all.
struct ParticleRow {
    int type;
    const cooking::Celebration* kind;
};
constexpr ParticleRow kParticles[] = {{kParticleFirework, &cooking::kFirework},
                                      {kParticleFinish, &cooking::kFinish}};

} // namespace

void Donut_Level3::dropIntoFryer(int i) {
    Sprite* donut = donuts[i];
    ++dropCount;
    log("Donut_Level3", "intersect_Count=%d", dropCount);
    audio().playEffect(kFryLoop, true);

    setMark(i, FryMark::kFried);
    setStage(i, DonutStage::kFrying);
    progressFrames[i]->setVisible(true);
    run(progressBars[i], progressFromTo(kBarTime, 0, 100));
    oils[i]->setVisible(true);

    run(donut, animate({kFryPictures.begin(), kFryPictures.end()}, kFryPictureTime));
    // The stage timer: ready with a ding, then overdone, then burnt.
    run(donut, sequence(wait(kUntilReady), call([this] { DelaySound(kSoundReady); }),
                        call([this, donut] { ChangeTag(donut, kBecomeReady); }), wait(kReadyToOverdone),
                        call([this, donut] { ChangeTag(donut, kBecomeOverdone); }), wait(kOverdoneToBurnt),
                        call([this, donut, i] { Changeimage(donut, i); })));

    refillLeftPlate(i);
}

// The next donut of the pool takes the dropped one's place, fading in, while fewer than five
// donuts are plated. A used-up pool refills no more.
void Donut_Level3::refillLeftPlate(int dropped) {
    const int next = dropCount + kLeftPlaces - 1;
    if (platedIndex >= kRefillsWhilePlatedIndexUnder || next >= kPoolSize)
        return;
    Sprite* donut = donuts[next];
    setStage(next, DonutStage::kRaw);
    donut->setPosition(savedPosition);
    donut->setVisible(true);
    donut->setOpacity(0);
    run(donut, sequence(wait(kRefillWait), fadeTo(kRefillFade, 255)));
    donut->setLocalZOrder(dropped + 1);
}

void Donut_Level3::ChangeTag(Sprite* sprite, int type) {
    for (const auto& row : kStageChanges)
        if (row.number == type)
            sprite->setTag(static_cast<int>(row.stage));
}

void Donut_Level3::Changeimage(Sprite* sprite, int index) {
    auto smoke = ParticleSystem::create(kSmoke);
    const Size size = sprite->contentSize();
    smoke->setPosition(size.width / 2, size.height / 2 - kSmokeDrop);
    smoke->setGlobalZOrder(kSmokeBand);
    ParticleSystem* raw = sprite->addChild(std::move(smoke));
    smokes[index] = raw;
    // Hidden, the smoke would go on rising unseen every frame: it stops with its donut.
    run(sprite, sequence(wait(kBurntToGone), call([this] { DelaySound(kSoundStopAll); }), hide(),
                         call([raw] { raw->stopSystem(); })));
}

void Donut_Level3::DelaySound(int id) {
    playCue(cueFor(kSounds, id));
}

void Donut_Level3::DelayTask(int n) {
    if (n != kTaskFinish)
        return;
    nextButton->setEnabled(true);
    run(nextButton, sequence(call([this] { DelayParticle(kParticleFinish, bg, cooking::centreOf(bg)); }),
                             wait(kNextButtonWait), show(), call([this] {
                                 DelayParticle(kParticleFirework, nextButton, cooking::centreOf(nextButton));
                             }),
                             call([this] { TouchStatus(true); }), call([this] { onFeedBackSound(); })));
}

void Donut_Level3::DelayParticle(int type, Node* node, Vec2 position) {
    for (const auto& row : kParticles)
        if (row.type == type)
            cooking::celebrate(*this, *row.kind, node, position);
}
