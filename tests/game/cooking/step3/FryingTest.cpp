/*
 * Turns the gestures of step 3 into presses, moves and releases. Points are worked out afresh from
 * the running scene, so they follow the screen size and wherever the donuts lie at that moment.
 * The larger gestures are built from the smaller ones, and the scene must be past its intro before
 * they are used, as touches are off until then.
 */
#include "tests/game/cooking/step3/FryingTest.h"

#include "engine/nodes/Sprite.h"

namespace testsupport {

using engine::Vec2;

namespace {

// Fractions of a donut's box tried, in turn, for a grip: the middle first.
constexpr float kGripTries[] = {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f, 0.1f, 0.9f};

bool pickable(const Donut_Level3& step, int j) {
    const DonutStage stage = step.stageOf(j);
    return (stage == DonutStage::kRaw || stage == DonutStage::kReady) && step.donuts[j]->isVisible();
}

} // namespace

Donut_Level3* FryingTest::enterPastIntro() {
    enter();
    closeIntro();
    return step();
}

// Tries a 9 x 9 grid of points in the box. If earlier donuts cover them all, the test is marked
// failed but runs on with the box's corner.
Vec2 FryingTest::gripOf(int i) const {
    const Donut_Level3& s = *step();
    const engine::Rect box = s.donuts[i]->boundingBox();
    for (float fy : kGripTries)
        for (float fx : kGripTries) {
            const Vec2 p{box.minX() + fx * box.size.width, box.minY() + fy * box.size.height};
            bool takenEarlier = false;
            for (int j = 0; j < i && !takenEarlier; ++j)
                takenEarlier = pickable(s, j) && s.donuts[j]->boundingBox().containsPoint(p);
            if (!takenEarlier)
                return p;
        }
    ADD_FAILURE() << "donut " << i << " cannot be gripped";
    return box.origin;
}

Vec2 FryingTest::fryerPoint() const {
    return step()->fryer->position();
}

Vec2 FryingTest::stripPoint() const {
    return step()->plateStrip->position();
}

void FryingTest::drag(int i, Vec2 to) {
    press(gripOf(i));
    moveTo(to);
    release();
}

int FryingTest::takeOutAndPlate() {
    press(fryerPoint());
    // Read before the move: plating over the strip replaces the index with kPlatedThisTouch.
    const int taken = step()->selectedDonut;
    moveTo(stripPoint());
    release();
    return taken;
}

int FryingTest::dropNextRaw() {
    return dropNextRaw(fryerPoint());
}

int FryingTest::dropNextRaw(Vec2 to) {
    const Donut_Level3& s = *step();
    for (int i = 0; i < Donut_Level3::kPoolSize; ++i)
        if (s.stageOf(i) == DonutStage::kRaw && s.donuts[i]->isVisible() &&
            s.donuts[i]->position().x < s.fryerArea->boundingBox().minX()) {
            drag(i, to);
            return i;
        }
    return -1;
}

// Each pass plates one donut or waits one frame. After 600 passes it gives up without failing, so
// callers check platedIndex themselves.
void FryingTest::fryAndPlate(int n) {
    for (int k = 0; k < n; ++k)
        dropNextRaw();
    // Each press at the fryer takes the first ready donut; a later one may need a moment more.
    for (int plated = 0, waited = 0; plated < n && waited < 600; ++waited) {
        const Donut_Level3& s = *step();
        bool anyReady = false;
        for (int i = 0; i < Donut_Level3::kPoolSize && !anyReady; ++i)
            anyReady = s.stageOf(i) == DonutStage::kReady && s.donuts[i]->isVisible();
        if (anyReady && takeOutAndPlate() >= 0)
            ++plated;
        else
            frames(1);
    }
}

} // namespace testsupport
