#include "engine/system/Random.h"

#include <random>

namespace engine {
namespace {

// PCG32: small state, good quality, and the same sequence on every platform for a seed.
struct Pcg32 {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;

    void seed(uint64_t s) {
        state = 0;
        next();
        state += s;
        next();
    }
    uint32_t next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
};

Pcg32& generator() {
    static Pcg32 g = [] {
        Pcg32 p;
        p.seed(std::random_device{}());
        return p;
    }();
    return g;
}

} // namespace

uint32_t random32() {
    return generator().next();
}

void seedRandom(uint32_t seed) {
    generator().seed(seed);
}

} // namespace engine
