#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

struct VertexColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const VertexColor&) const = default;
};

// A tint at an opacity (0..1) as the vertex colour for a picture of either kind of alpha.
constexpr VertexColor vertexColor(Color3B tint, float opacity, bool premultiplied) {
    float o = std::clamp(opacity, 0.0f, 1.0f);
    float k = premultiplied ? o : 1.0f;
    auto byte = [](float v) { return static_cast<uint8_t>(v * 255.0f + 0.5f); };
    return {byte(tint.r / 255.0f * k), byte(tint.g / 255.0f * k), byte(tint.b / 255.0f * k), byte(o)};
}

// Position in screen points (or the render target's), texture coordinates, colour.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    VertexColor color;
};

// Four corners in the order bottom-left, bottom-right, top-left, top-right: two triangles
// (0, 1, 2) and (2, 1, 3).
struct Quad {
    Vertex v[4];

    // `rect` in the node's own space carried to the screen by `world`; `uv0` is the texture
    // coordinate at the rect's bottom-left corner, `uv1` at its top-right.
    static Quad make(const Affine& world, const Rect& rect, Vec2 uv0, Vec2 uv1, VertexColor color) {
        Quad q;
        const Vec2 corners[4] = {{rect.minX(), rect.minY()},
                                 {rect.maxX(), rect.minY()},
                                 {rect.minX(), rect.maxY()},
                                 {rect.maxX(), rect.maxY()}};
        const Vec2 uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}};
        for (int i = 0; i < 4; ++i) {
            Vec2 p = world.apply(corners[i]);
            q.v[i] = {p.x, p.y, uvs[i].x, uvs[i].y, color};
        }
        return q;
    }
};

// The index list that draws `quads` consecutive quads as triangles, for nodes that hand the
// renderer their own vertices. Sixteen-bit indices: at most 16384 quads.
inline std::vector<uint16_t> quadIndices(size_t quads) {
    std::vector<uint16_t> indices;
    indices.reserve(quads * 6);
    for (size_t i = 0; i < quads; ++i) {
        auto v = static_cast<uint16_t>(i * 4);
        for (uint16_t k : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<uint16_t>(v + k));
    }
    return indices;
}

} // namespace engine
