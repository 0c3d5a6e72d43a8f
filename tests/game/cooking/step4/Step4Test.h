#pragma once

#include "engine/core/Math.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "tests/support/CookingTest.h"

namespace engine {
class ImageButton;
}

// Step 4 entered at the current size with its story intro gone and the strip dropped in.
class Step4Test : public testsupport::CookingTest {
protected:
    Donut_Level4* enterDecorating();

    // Presses a category button and lets its strip settle.
    void chooseCategory(int tag);
    // Taps thumbnail j (0-based) of the category shown; the first four lie in view.
    void tapThumbnail(int categoryTag, int j);
    engine::ImageButton* thumbnail(int categoryTag, int j) const;
    // A design point laid out as the step lays out its objects.
    engine::Vec2 uniform(engine::Vec2 design) const { return step->design.uniform(design); }
    // The world point at `radius` design points from the donut's centre, at `degrees`.
    engine::Vec2 onDonut(float radius, float degrees) const;
    // Rubs with the finger from `from` to `to` in `moves` moves.
    void rub(engine::Vec2 from, engine::Vec2 to, int moves = 20);

    Donut_Level4* step = nullptr;
};
