#pragma once

#include <GLES2/gl2.h>

namespace engine {

// How a drawn pixel meets the one below: the GL blend factors of the source and the destination.
// The default suits premultiplied pictures.
struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc&) const = default;
};

inline constexpr BlendFunc kBlendPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// For pictures whose colour is not multiplied by their alpha (render targets).
inline constexpr BlendFunc kBlendStraight{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// The source replaces the destination; the renderer draws this with blending off. What an opaque
// picture drawn fully opaque with either of the two above comes to.
inline constexpr BlendFunc kBlendNone{GL_ONE, GL_ZERO};
// Drawing takes away the destination's coverage where the source is opaque. RenderTarget::erase
// does the same on the CPU for a stamp that moves every frame (rubbing, bites).
inline constexpr BlendFunc kBlendErase{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};

// A source of all zeros (a wholly transparent premultiplied pixel, whatever its tint) leaves the
// destination as it was: such pixels need not be drawn at all.
constexpr bool keepsDestinationUnderNothing(BlendFunc blend) {
    return blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_ALPHA || blend.dst == GL_ONE_MINUS_SRC_COLOR;
}

// Which channels a draw may write.
struct ColorMask {
    bool r = true, g = true, b = true, a = true;
    constexpr bool operator==(const ColorMask&) const = default;
};

// With the erasing blend, cuts holes into a render target's alpha and leaves its colour.
inline constexpr ColorMask kMaskAlphaOnly{false, false, false, true};

} // namespace engine
