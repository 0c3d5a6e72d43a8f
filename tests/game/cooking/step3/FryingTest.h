#pragma once

#include "tests/support/CookingTest.h"

#include "engine/core/Math.h"
#include "game/cooking/step3/Donut_Level3.h"

namespace testsupport {

// Step 3 entered through the navigation, with the gestures a child makes on it: a donut taken
// where it can be gripped, dragged into the fryer, out of it, and over the right plate.
class FryingTest : public CookingTest {
protected:
    Donut_Level3* enter() { return enterStep<Donut_Level3>(); }
    // Entered, with its story intro gone by itself.
    Donut_Level3* enterPastIntro();
    static Donut_Level3* step() { return dynamic_cast<Donut_Level3*>(runningStep()); }

    // A point inside donut i that no donut before it in the pool takes: the touch picks donut i.
    engine::Vec2 gripOf(int i) const;
    engine::Vec2 fryerPoint() const;
    engine::Vec2 stripPoint() const;

    // Drags donut i from its grip to `to` and lets go there.
    void drag(int i, engine::Vec2 to);
    // The donut a press at the fryer takes (the first ready one), carried over the right plate's
    // strip and let go there; -1 if the press took none.
    int takeOutAndPlate();
    // The donut at the top of the left plate dropped into the fryer (at `to`, or its middle);
    // -1 when the plate is empty.
    int dropNextRaw();
    int dropNextRaw(engine::Vec2 to);
    // Drops n raw donuts, then waits until the first of them is ready and plates all n.
    void fryAndPlate(int n);
};

} // namespace testsupport
