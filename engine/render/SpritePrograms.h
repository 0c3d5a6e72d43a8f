#pragma once

namespace engine {

// Where the renderer's programs read a vertex's parts.
enum SpriteAttribute : unsigned { kPositionAttribute = 0, kTexCoordAttribute = 1, kColorAttribute = 2 };

// A linked program and where its screen transform goes.
struct SpriteProgram {
    unsigned name = 0;
    int ortho = -1;
};

// The two programs sprites are drawn with. Tinted multiplies the picture by the vertex colour;
// plain draws the picture alone, for batches whose every vertex is white at full opacity, where
// the product is the picture itself: a software rasteriser then interpolates one varying less
// and multiplies nothing per pixel. Needs a current GL context; main thread only.
struct SpritePrograms {
    SpriteProgram tinted, plain;

    // Both compiled and linked, or neither (logged).
    static SpritePrograms build();
    bool valid() const { return tinted.name != 0 && plain.name != 0; }
    void destroy();
};

} // namespace engine
