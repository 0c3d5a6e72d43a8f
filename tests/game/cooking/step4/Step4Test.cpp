/*
 * Turns steps, categories and design points into the taps and waits that the step 4 tests share.
 * enterDecorating must run first, since the other helpers follow the step pointer it sets.
 */
#include "tests/game/cooking/step4/Step4Test.h"

#include "engine/ui/ImageButton.h"

#include <cmath>
#include <numbers>

using namespace engine;
using namespace decorating;

namespace {

// The panel drops in with a bounce in 1 s after the intro; this leaves it settled.
constexpr double kStripSettles = 1.2;
// The donut's place in design points; it must match the layout, or onDonut misses the ring.
constexpr Vec2 kDonutCentre{370, 470};

} // namespace

Donut_Level4* Step4Test::enterDecorating() {
    step = enterStep<Donut_Level4>();
    closeIntro();
    stepSeconds(kStripSettles);
    return step;
}

void Step4Test::chooseCategory(int tag) {
    // Tags start at 1 and the list at 0, so tag 1 is button 0.
    tapNode(*step->categoryButtons[static_cast<size_t>(tag - 1)]);
    stepSeconds(0.3);
}

ImageButton* Step4Test::thumbnail(int categoryTag, int j) const {
    // All categories share one list, each from its own first slot.
    return step->thumbnails[static_cast<size_t>(category(categoryTag).firstSlot + j)];
}

void Step4Test::tapThumbnail(int categoryTag, int j) {
    tapNode(*thumbnail(categoryTag, j));
    frames(1);
}

// Radius 170 at 90 degrees is design (370, 640), laid out afterwards for the current size.
Vec2 Step4Test::onDonut(float radius, float degrees) const {
    const float a = degrees * std::numbers::pi_v<float> / 180;
    return uniform({kDonutCentre.x + radius * std::cos(a), kDonutCentre.y + radius * std::sin(a)});
}

void Step4Test::rub(Vec2 from, Vec2 to, int moves) {
    press(from);
    moveTo(to, moves);
    release();
}
