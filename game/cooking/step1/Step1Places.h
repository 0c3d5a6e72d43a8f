#pragma once

#include "engine/core/Math.h"

// Design points of step 1 that several of its files use: where the containers rest on the table
// and where they wait off-screen on the right (screen points).
namespace step1 {

constexpr engine::Vec2 kTrayRest{599, 261};
constexpr engine::Vec2 kTrayAway{1367, 261};
constexpr engine::Vec2 kJugRest{601, 318};
constexpr engine::Vec2 kJugAway{1369, 318};
constexpr engine::Vec2 kFlourRest{600, 308};
constexpr engine::Vec2 kFlourAway{1368, 308};
constexpr engine::Vec2 kSaltRest{591, 255};
constexpr engine::Vec2 kSaltAway{1329, 308};
constexpr engine::Vec2 kMilkRest{591, 270};
constexpr engine::Vec2 kMilkAway{861, 318};
constexpr engine::Vec2 kMixerAway{1025, 527};
// Uniform positions of the mixer as it comes in over the bowl and where it waits to be picked.
constexpr engine::Vec2 kMixerOverBowl{257, 527};
constexpr engine::Vec2 kMixerReady{257, 489};
// Screen point the drop zone takes when a tool after the water comes in.
constexpr engine::Vec2 kDropZoneLater{324, 476};

// Seconds a container takes to come in, to leave, and to go back to its place when let go.
constexpr double kComeIn = 0.7;
constexpr double kLeave = 0.5;
constexpr double kGoBack = 0.5;

} // namespace step1
