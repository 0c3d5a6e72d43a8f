// Cutting: the mold follows the finger; reaching a shape not cut yet presses the mold into it.

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/Sprite.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step2/Layout.h"

using namespace engine;
using namespace step2;

namespace {

constexpr const char* kCutSoundFile = "cut.mp3";
constexpr const char* kBackSound = "tool_back_to_place.mp3";

} // namespace

void Donut_Level2::cut(Vec2 point) {
    cutterTool.follow(point);
    probe.follow(point);
    for (int i = 0; i < kShapes; ++i) {
        if (probe.meets(*cutAreas[i]) && cutAreas[i]->tag() == kNotCut) {
            cutShape(i);
            return;
        }
    }
}

void Donut_Level2::cutShape(int i) {
    audio().playEffect(kCutSoundFile);
    TouchStatus(false);
    selectedTool = kToolDone;
    cutAreas[i]->setTag(kCut);
    cutIndex = i;
    ++cutCount;

    // The mold presses down on the shape with a half turn, then lifts; after the fourth it leaves.
    ActionPtr away =
        cutCount == kShapes
            ? sequence(moveTo(0.5, screen(kCutterGone)), call([this] { DelayTask(kShapesOutTask); }))
            : sequence(moveTo(0.5, screen(kCutterHome)), call([this] { pointAtCutter(); }),
                       call([this] { TouchStatus(true); }));
    run(cutter, sequence(moveTo(0.25, cutAreas[i]->position()), rotateTo(0.5, kCutterPress),
                         call([this] { DelaySound(kCutSound); }), call([this] { DelayTask(kMarkCutTask); }),
                         wait(1), rotateTo(0.01, 0), std::move(away)));
}

// Let go without a cut in this stroke: the mold goes back to wait beside the dough.
void Donut_Level2::returnCutter() {
    audio().stopAllEffects();
    audio().playEffect(kBackSound);
    TouchStatus(false);
    run(cutter, sequence(rotateTo(0.01, 0), moveTo(0.5, screen(kCutterHome)),
                         call([this] { pointAtCutter(); }), call([this] { TouchStatus(true); })));
}
