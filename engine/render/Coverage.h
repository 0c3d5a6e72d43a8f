#pragma once

// What a draw covers of its pass, for the renderer's fill count and its cover rule.

#include "engine/render/Vertex.h"

#include <cstdint>
#include <span>

namespace engine {

// A rectangle in pixels, [minX, maxX) x [minY, maxY).
struct PixelBox {
    float minX, minY, maxX, maxY;
};

// The area in pixels that the triangles (corners in points, scaled by kx, ky to pixels) cover
// within `box`: what the rasteriser fills of them there, overlaps counted twice.
double coveredArea(std::span<const Vertex> vertices, std::span<const uint16_t> indices, float kx, float ky,
                   const PixelBox& box);

// True when the two triangles of a quad fill an upright rectangle that contains `box` (in points):
// four corners on two x and two y, the triangles the two halves along one diagonal.
bool quadFillsBox(std::span<const Vertex> vertices, std::span<const uint16_t> indices, const PixelBox& box);

} // namespace engine
