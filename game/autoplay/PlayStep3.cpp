#include "engine/input/Listeners.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "game/autoplay/Play.h"
#include "game/autoplay/Players.h"
#include "game/cooking/step3/Donut_Level3.h"

#include <array>

namespace {

// The story intro walks off after 7.5 s.
constexpr double kIntroLimit = 15;
// A dropped donut is golden 4.5 s later.
constexpr double kReadyLimit = 6;
// The next button comes 1.5 s after the fourth plating.
constexpr double kNextReadyLimit = 4;
constexpr double kDragTime = 0.5;
// Between two drops: long enough for the three donuts to show three pictures (1.5 s each).
constexpr double kBetweenDrops = 1.0;
// Where the three donuts go into the fryer, in points times scaleMin from its middle.
constexpr std::array<engine::Vec2, 3> kDropOffsets{{{-110, 40}, {110, 40}, {0, -60}}};
constexpr int kToPlate = 4;

DonutStage stageOf(const Donut_Level3& step, int i) {
    return static_cast<DonutStage>(step.donuts[i]->tag());
}

bool pickable(const Donut_Level3& step, int i) {
    const DonutStage stage = stageOf(step, i);
    return (stage == DonutStage::kRaw || stage == DonutStage::kReady) && step.donuts[i]->isVisible();
}

// The touch takes the first donut of the pool under the finger: aim at a part of donut i that no
// donut before it covers.
engine::Vec2 gripOf(const Donut_Level3& step, int i) {
    const engine::Rect box = step.donuts[i]->boundingBox();
    for (float up = 0.1f; up < 1; up += 0.1f) {
        const engine::Vec2 p{box.midX(), box.minY() + up * box.size.height};
        bool covered = false;
        for (int j = 0; j < i && !covered; ++j)
            covered = pickable(step, j) && step.donuts[j]->boundingBox().containsPoint(p);
        if (!covered)
            return p;
    }
    return {box.midX(), box.midY()};
}

// The first raw donut still on the left plate (the plate is never empty while four are fried).
int firstRaw(const Donut_Level3& step) {
    for (int i = 0; i < Donut_Level3::kPoolSize; ++i)
        if (pickable(step, i) && stageOf(step, i) == DonutStage::kRaw &&
            step.donuts[i]->position().x < step.fryerArea->boundingBox().minX())
            return i;
    return 0;
}

// The first golden donut in the fryer; -1: none yet.
int firstReady(const Donut_Level3& step) {
    for (int i = 0; i < Donut_Level3::kPoolSize; ++i)
        if (pickable(step, i) && stageOf(step, i) == DonutStage::kReady)
            return i;
    return -1;
}

engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Size size = node.contentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// One golden donut out of the fryer and over the right plate's strip.
void plateNext(Play& play, const Donut_Level3& step) {
    play.waitUntil(
            "a donut golden in the fryer", [&step] { return firstReady(step) >= 0; }, kReadyLimit)
        .drag([&step] { return gripOf(step, firstReady(step)); },
              [&step] { return step.plateStrip->position(); }, kDragTime);
}

} // namespace

// Step 3: three donuts into the fryer one after the other and a look at them frying, each taken
// out golden and plated, a fourth fried and plated, then the next button.
void playStep3(Play& play, engine::Node& layer) {
    auto& step = static_cast<Donut_Level3&>(layer);
    play.waitUntil(
            "the intro gone and the hand over the donuts",
            [&step] { return step.touchListener->isEnabled() && step.isStarted; }, kIntroLimit)
        .wait(0.5)
        .shot("step3-start");
    for (engine::Vec2 offset : kDropOffsets)
        play.drag([&step] { return gripOf(step, firstRaw(step)); },
                  [&step, offset] { return step.fryer->position() + offset * step.scaleMin; }, kDragTime)
            .wait(kBetweenDrops);
    play.shot("step3-frying");
    for (size_t k = 0; k < kDropOffsets.size(); ++k)
        plateNext(play, step);
    play.drag([&step] { return gripOf(step, firstRaw(step)); }, [&step] { return step.fryer->position(); },
              kDragTime);
    plateNext(play, step);
    play.waitUntil(
            "four donuts plated and the next button",
            [&step] {
                return step.platedIndex + 1 >= kToPlate && step.nextButton->isVisible() &&
                       step.touchListener->isEnabled();
            },
            kNextReadyLimit)
        .wait(0.5)
        .shot("step3-plated")
        .tap([&step] { return centreOf(*step.nextButton); });
}
