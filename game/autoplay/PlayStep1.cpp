#include "engine/input/Listeners.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "game/autoplay/Play.h"
#include "game/autoplay/Players.h"
#include "game/cooking/DraggableTool.h"
#include "game/cooking/step1/Donut_Level1.h"

#include <string>

namespace {

using engine::Node;
using engine::Vec2;

// The story intro walks off by itself after 7.5 s.
constexpr double kIntroLimit = 10;
// The longest a tool takes to come after the last one was poured (7.2 s), with room.
constexpr double kToolLimit = 12;
// A stirring of six ticks of 3 s, with room.
constexpr double kStirLimit = 25;
constexpr double kDragTime = 0.8;

Vec2 centreOf(const Node& node) {
    const engine::Rect box = worldBoxOf(node);
    return {box.midX(), box.midY()};
}

// The tool has come in, the hand points at it and the step takes touches again.
bool ready(const Donut_Level1& step, const Node& node) {
    return step.touchListener->isEnabled() && node.tag() == Donut_Level1::kReady &&
           node.numberOfRunningActions() == 0;
}

// Waits for the tool to be ready and drags it up over the bowl, where it pours by itself.
void pour(Play& play, Donut_Level1& step, engine::Sprite* Donut_Level1::*member, const std::string& name) {
    play.waitUntil(
            name + " coming in", [&step, member] { return ready(step, *(step.*member)); }, kToolLimit)
        .wait(0.3)
        .drag([&step, member] { return centreOf(*(step.*member)); },
              [&step] { return centreOf(*step.dropZone); }, kDragTime);
}

void pourEgg(Play& play, Donut_Level1& step, int i) {
    play.waitUntil(
            "egg " + std::to_string(i) + " ready", [&step] { return ready(step, *step.eggPlate); },
            kToolLimit)
        .wait(0.3)
        .drag([&step, i] { return centreOf(*step.eggs[i]); }, [&step] { return centreOf(*step.dropZone); },
              kDragTime);
}

// Where a child stirs: as low in the mixer's zone as the mixer may go, under the drop target, so
// that its whisks are down in the bowl on tall screens too (the target sits higher there).
Vec2 stirPoint(const Donut_Level1& step) {
    constexpr float kLowInZone = 425;
    return {centreOf(*step.dropZone).x, step.design.uniform(0, kLowInZone).y};
}

// Picks the mixer, takes it into the bowl and stirs until the bowl reaches `frame`.
void stir(Play& play, Donut_Level1& step, int frame, const std::string& name, bool withShot) {
    play.waitUntil(
            name + ": the mixer coming in", [&step] { return ready(step, *step.mixer); }, kToolLimit)
        .wait(0.3)
        .press([&step] { return centreOf(*step.mixer); })
        .dragTo([&step] { return stirPoint(step); }, 0.5);
    if (withShot)
        play.holdAt([&step] { return stirPoint(step); }, 4).shot("step1-mixer");
    play.holdUntil(
            name, [&step] { return stirPoint(step); }, [&step, frame] { return step.mixStep >= frame; },
            kStirLimit)
        .release();
}

} // namespace

// Cooking step 1: the intro goes by itself, then every tool to the bowl in its turn, two
// stirrings, and the next button.
void playStep1(Play& play, Node& layer) {
    auto& step = static_cast<Donut_Level1&>(layer);
    play.waitUntil(
        "the story intro", [&step] { return step.toolNumber == Donut_Level1::kSugar; }, kIntroLimit);
    pour(play, step, &Donut_Level1::sugarTray, "the sugar");
    play.wait(2.5).shot("step1-sugar");
    pour(play, step, &Donut_Level1::sugarTray, "the baking soda");
    pour(play, step, &Donut_Level1::eggPlate, "the butter");
    pourEgg(play, step, 1);
    play.wait(2.8).shot("step1-egg");
    pourEgg(play, step, 2);
    pour(play, step, &Donut_Level1::waterJug, "the water");
    stir(play, step, Donut_Level1::kFirstMixingEnd, "the first stirring", true);
    pour(play, step, &Donut_Level1::flourBag, "the flour");
    pour(play, step, &Donut_Level1::saltJar, "the salt");
    pour(play, step, &Donut_Level1::milkJug, "the milk");
    stir(play, step, Donut_Level1::kSecondMixingEnd, "the second stirring", false);
    play.waitUntil(
            "the next button",
            [&step] { return step.nextButton->isVisible() && step.touchListener->isEnabled(); }, kToolLimit)
        .wait(1)
        .shot("step1-done")
        .tap([&step] { return centreOf(*step.nextButton); });
}
