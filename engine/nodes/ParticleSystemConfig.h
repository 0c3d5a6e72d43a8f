#pragma once

#include "engine/core/Math.h"
#include "engine/render/BlendFunc.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A value drawn per particle: base + variance * r, r uniform in [-1, 1].
struct ParticleRange {
    float base = 0;
    float variance = 0;
};

struct ParticleColorRange {
    Color4F base;
    Color4F variance{0, 0, 0, 0};
};

enum class EmitterMode { Gravity, Radial };

// What an emitter file describes. Fields keep the defaults below for keys a file leaves out;
// assets/README.md lists the keys.
struct ParticleConfig {
    // Seconds of emission; negative emits until stopped.
    float duration = -1;
    int maxParticles = 100;
    ParticleRange lifespan{1, 0};
    // Particles a second; negative until the file says, then maxParticles / lifespan.
    float emissionRate = -1;
    // Degrees, counter-clockwise from +x: 90 shoots upwards.
    ParticleRange angle;
    Vec2 positionVariance;
    ParticleRange startSize{16, 0};
    // A negative base keeps each particle at its start size.
    ParticleRange finishSize{-1, 0};
    ParticleColorRange startColor;
    ParticleColorRange finishColor;
    // Degrees, clockwise like a node's rotation.
    ParticleRange startSpin;
    ParticleRange endSpin;

    EmitterMode mode = EmitterMode::Gravity;
    // Gravity mode: points a second, points a second squared.
    ParticleRange speed;
    Vec2 gravity;
    ParticleRange radialAccel;
    ParticleRange tangentialAccel;
    // Radial mode: particles circle the emitter, their radius going from start to end.
    ParticleRange startRadius;
    ParticleRange endRadius;
    ParticleRange degreesPerSecond;

    BlendFunc blend = kBlendPremultiplied;
    std::string textureFile;

    // The rate actually used: the file's, or enough to keep maxParticles alive.
    float effectiveEmissionRate() const;
};

// Parses the XML property list of an emitter. Nothing (and a log line naming `what`) when the
// text is not a property list with a dictionary at its top.
std::optional<ParticleConfig> parseParticleConfig(std::string_view xml, const std::string& what = "plist");

// Reads an emitter file through Files; nothing (logged) when it is missing or malformed.
std::optional<ParticleConfig> loadParticleConfig(const std::string& file);

} // namespace engine
