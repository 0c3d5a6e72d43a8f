/*
 * Counts lost GL contexts, so a remembered count reveals stale names.
 */
#include "engine/render/GlContext.h"

namespace engine {
namespace {
unsigned generation = 0;
}

unsigned glContextGeneration() {
    return generation;
}

void glContextLost() {
    ++generation;
}

} // namespace engine
