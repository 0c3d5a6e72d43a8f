#pragma once

#include <cstdint>

namespace engine {

// The game's one random source: 32-bit draws, seeded from the clock unless a test
// or the --seed option picks its starting point.
uint32_t random32();
void seedRandom(uint32_t seed);

} // namespace engine
