// Particle .plist files.
#include "engine/nodes/ParticleSystemConfig.h"

#include <string_view>

// The parsed configuration is dropped; the input fails only if parsing itself crashes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::parseParticleConfig(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    return 0;
}
