#pragma once

#include "engine/core/Math.h"

namespace engine {
class Node;
class ParticleSystem;
} // namespace engine

class SceneFrame;

namespace cooking {

// One kind of success burst of the cooking steps (their DelayParticle kinds): a particle effect
// with "particle.mp3", maybe drawn over everything, maybe followed by the praise voice. Each step
// maps its own DelayParticle numbers onto these.
struct Celebration {
    // The effect file; with `fireworks` set, one of the five firework files at random instead.
    const char* effect = "";
    bool fireworks = false;
    // Global z-order 1: over the step's objects whatever its parent's place.
    bool onTop = false;
    // The praise voice goes with it.
    bool praise = false;
};

inline constexpr Celebration kClothStars{.effect = "cloth_stars.plist", .onTop = true, .praise = true};
inline constexpr Celebration kSuccess{.effect = "success.plist", .praise = true};
inline constexpr Celebration kSmallSparkle{.effect = "successSparkle_small.plist"};
inline constexpr Celebration kSmallSparkleOnTop{.effect = "successSparkle_small.plist", .onTop = true};
inline constexpr Celebration kFirework{.fireworks = true};
inline constexpr Celebration kFireworkOnTop{.fireworks = true, .onTop = true};
inline constexpr Celebration kFinish{.effect = "finish.plist", .onTop = true};

inline constexpr const char* kCelebrationSound = "particle.mp3";
inline constexpr const char* kFireworkFiles[] = {"fW_0.plist", "fW_1.plist", "fW_2.plist", "fW_3.plist",
                                                 "fW_4.plist"};

// The firework a 32-bit draw picks: the draw mod 5.
const char* fireworkFor(unsigned draw);

// Plays the sound, adds the effect to `parent` at `position` (the parent's coordinates) and, where
// the kind says so, lets `step` praise. The firework is drawn from the engine's random source.
engine::ParticleSystem* celebrate(SceneFrame& step, const Celebration& kind, engine::Node* parent,
                                  engine::Vec2 position);

// Half of a node's content size, in its own coordinates: where the steps centre their bursts.
engine::Vec2 centreOf(const engine::Node* node);

} // namespace cooking
