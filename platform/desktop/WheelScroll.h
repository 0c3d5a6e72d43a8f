#pragma once

#include "engine/core/Math.h"

namespace engine {
class Scene;
}

namespace platform {

// A wheel turned over a scrolling list moves it as a finger's drag would: a press, a move and a
// release through the dispatcher. Over anything else the wheel does nothing, so it can never
// drag a tool across a cooking step. `at` is in device points from the top-left, as touches
// are; `notches` up are positive. True when a list took the turn.
bool scrollListUnder(engine::Scene& scene, engine::Vec2 at, float notches);

} // namespace platform
