#pragma once

#include "engine/core/Math.h"

namespace engine {

// One finger. Locations are in world space (points from the bottom-left corner); view
// locations are as the screen reports them (from the top-left corner, y down).
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
    Vec2 viewLocation;
};

} // namespace engine
