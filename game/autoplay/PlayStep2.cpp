#include "engine/input/Listeners.h"
#include "engine/nodes/GridNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "game/autoplay/Play.h"
#include "game/autoplay/Players.h"
#include "game/cooking/step2/Donut_Level2.h"

#include <array>
#include <vector>

namespace {

// The intro (7.5 s), the flour and the bowl (6.7 s) come before the roller may be taken.
constexpr double kRollerReadyLimit = 25;
// Enough strokes' time for the rest of the fourteen steps at one a tenth of a second.
constexpr double kRolledLimit = 10;
// The roller leaves and the mold comes in: 2.2 s.
constexpr double kCutterReadyLimit = 6;
// A cut: the press and the way back, 2.3 s.
constexpr double kCutLimit = 5;
// The shapes jump out and the next button shows: 2.5 s after the mold has gone.
constexpr double kNextReadyLimit = 8;
constexpr double kBowlGone = 0.6;
// Half of the fourteen steps: the sheet is halfway from the lump to flat.
constexpr int kHalfRolled = 7;
// The shapes in an order in which the mold's straight way to each crosses only shapes already cut.
constexpr std::array<int, Donut_Level2::kShapes> kCutOrder = {1, 3, 0, 2};

engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Size size = node.contentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// Over the dough, `across` and `up` its area's half-sizes from its centre.
engine::Vec2 onDough(const Donut_Level2& step, float across, float up) {
    const engine::Rect box = step.doughArea->boundingBox();
    return {box.midX() + across * box.size.width / 2, box.midY() + up * box.size.height / 2};
}

// Back and forth over the dough as a child rolls, working down the sheet.
std::vector<Play::Point> rollingPath(const Donut_Level2& step) {
    std::vector<Play::Point> path;
    for (float up : {0.5f, 0.2f, -0.1f, -0.4f})
        for (float across : {-0.6f, 0.6f})
            path.push_back([&step, across, up] { return onDough(step, across, up); });
    return path;
}

bool idle(const Donut_Level2& step, const engine::Node& tool) {
    return step.touchListener->isEnabled() && tool.numberOfRunningActions() == 0;
}

} // namespace

// Step 2: roll the dough half flat and look at the ripple, let go, roll it flat, cut the four
// shapes and look before they jump out, then go on with the next button.
void playStep2(Play& play, engine::Node& layer) {
    auto& step = static_cast<Donut_Level2&>(layer);
    play.waitUntil(
            "the roller in place after the intro, the flour and the dough",
            [&step] { return step.taskNumber == Donut_Level2::kRollerTurn && idle(step, *step.roller); },
            kRollerReadyLimit)
        // The bowl is still on its way out as the roller comes.
        .wait(kBowlGone)
        .shot("step2-dough")
        .press([&step] { return centreOf(*step.roller); })
        .dragAlong(rollingPath(step), 1.2)
        .holdUntil(
            "the dough half rolled", [&step] { return onDough(step, 0.3f, -0.2f); },
            [&step] { return step.rollCount >= kHalfRolled; }, kRolledLimit)
        .shot("step2-half-rolled")
        .release()
        .waitUntil(
            "the roller back home", [&step] { return idle(step, *step.roller); }, kCutterReadyLimit)
        .press([&step] { return centreOf(*step.roller); })
        .dragAlong(rollingPath(step), 1.2)
        .holdUntil(
            "the dough rolled flat", [&step] { return onDough(step, -0.3f, 0.1f); },
            [&step] { return step.rollCount >= Donut_Level2::kRollSteps; }, kRolledLimit)
        .release()
        .waitUntil(
            "the mold in place",
            [&step] { return step.taskNumber == Donut_Level2::kCutterTurn && idle(step, *step.cutter); },
            kCutterReadyLimit)
        .shot("step2-marks");
    for (size_t k = 0; k < kCutOrder.size(); ++k) {
        const int shape = kCutOrder[k];
        const int cuts = static_cast<int>(k) + 1;
        play.press([&step] { return centreOf(*step.cutter); })
            .dragTo([&step, shape] { return centreOf(*step.cutAreas[shape]); }, 0.5)
            .release();
        if (cuts < Donut_Level2::kShapes)
            play.waitUntil(
                "the mold back after a cut",
                [&step, cuts] { return step.cutCount == cuts && idle(step, *step.cutter); }, kCutLimit);
    }
    play.waitUntil(
            "the mold pressing the last shape",
            [&step] { return step.cutCount == Donut_Level2::kShapes && step.cutter->rotation() >= 180; },
            kCutLimit)
        .wait(0.3)
        .shot("step2-four-cut")
        .waitUntil(
            "the next button",
            [&step] { return step.nextButton->isVisible() && step.touchListener->isEnabled(); },
            kNextReadyLimit)
        .wait(0.6)
        .shot("step2-done")
        .tap([&step] { return centreOf(*step.nextButton); });
}
