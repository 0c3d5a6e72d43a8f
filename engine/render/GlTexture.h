#pragma once

namespace engine {

// A new GL texture of width x height RGBA texels, filtered linearly and clamped, holding `rgba`
// (packed rows from the top), or undefined texels for null. Bound on return. GL thread only.
unsigned makeGlTexture(int width, int height, const void* rgba);

} // namespace engine
