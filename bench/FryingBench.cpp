#include "bench/FryingBench.h"

#include "bench/SceneMoments.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step3/Donut_Level3.h"

namespace frying_bench {

using namespace engine;
using scene_moments::kStep;
using scene_moments::runFor;

namespace {

// The step's story intro has come and gone.
constexpr double kIntroGone = 9.5;
constexpr double kDropEvery = 0.25;
constexpr int kFrying = 6;
constexpr int kMoveFrames = 3;
// The drops, in points times scaleMin from the fryer's middle: two rows of three.
constexpr Vec2 kDropOffsets[kFrying] = {{-120, 55}, {0, 55}, {120, 55}, {-120, -55}, {0, -55}, {120, -55}};

Donut_Level3* runningFryer() {
    Scene* scene = Director::get().runningScene();
    return scene && !scene->children().empty() ? dynamic_cast<Donut_Level3*>(scene->children().front().get())
                                               : nullptr;
}

// The dispatcher takes view points (from the top-left corner).
Vec2 toView(Vec2 world) {
    return {world.x, Director::get().visibleSize().height - world.y};
}

bool pickable(const Donut_Level3& s, int j) {
    const DonutStage stage = s.stageOf(j);
    return (stage == DonutStage::kRaw || stage == DonutStage::kReady) && s.donuts[j]->isVisible();
}

// A point of donut i's box that no donut before it takes; the middle of its lowest strip.
Vec2 gripOf(const Donut_Level3& s, int i) {
    const Rect box = s.donuts[i]->boundingBox();
    for (float fy = 0.1f; fy < 1; fy += 0.1f) {
        const Vec2 p{box.midX(), box.minY() + fy * box.size.height};
        bool taken = false;
        for (int j = 0; j < i && !taken; ++j)
            taken = pickable(s, j) && s.donuts[j]->boundingBox().containsPoint(p);
        if (!taken)
            return p;
    }
    return {box.midX(), box.midY()};
}

void dragInto(Donut_Level3& s, int i, Vec2 to) {
    auto& events = EventDispatcher::get();
    const Vec2 from = gripOf(s, i);
    events.queueTouchBegan(0, toView(from));
    Director::get().step(kStep);
    for (int k = 1; k <= kMoveFrames; ++k) {
        events.queueTouchMoved(0, toView(from + (to - from) * (static_cast<float>(k) / kMoveFrames)));
        Director::get().step(kStep);
    }
    events.queueTouchEnded(0, toView(to));
    Director::get().step(kStep);
}

} // namespace

bool openSixFrying() {
    runFor(1);
    ScreenManager::onDonut_Level3();
    runFor(kIntroGone);
    Donut_Level3* s = runningFryer();
    if (!s || !s->touchListener->isEnabled())
        return false;
    const Vec2 centre = s->fryer->position();
    for (const Vec2& offset : kDropOffsets) {
        // The first raw donut on the left plate.
        int raw = -1;
        for (int i = 0; i < Donut_Level3::kPoolSize && raw < 0; ++i)
            if (s->stageOf(i) == DonutStage::kRaw && s->donuts[i]->isVisible() &&
                s->donuts[i]->position().x < s->fryerArea->boundingBox().minX())
                raw = i;
        if (raw < 0)
            return false;
        dragInto(*s, raw, centre + offset * s->scaleMin);
        runFor(kDropEvery - (kMoveFrames + 2) * kStep);
    }
    return s->dropCount == kFrying;
}

} // namespace frying_bench
