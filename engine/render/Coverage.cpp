/*
 * Measures how much of a pixel box triangles fill, and tests whether one quad fills a box
 * entirely. coveredArea scales each triangle to pixels, skips it when outside the box, adds its
 * whole area when inside, and otherwise clips it against the four sides first. quadFillsBox takes
 * the vertices as given, compares them exactly, and answers false for a shape it doesn't
 * recognise, even one that covers the box.
 */
#include "engine/render/Coverage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

struct Point {
    float x, y;
};

// A triangle cut by four edges has at most seven corners.
constexpr size_t kMaxClipped = 8;
using Polygon = std::array<Point, kMaxClipped + 1>;

// Shoelace formula: (0,0), (4,0), (0,3) sum to 12, giving 6. The absolute value makes the winding
// irrelevant.
double polygonArea(const Point* p, size_t n) {
    double twice = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) / 2;
}

// Keeps the part of the polygon where `inside` holds, cutting its edges where it changes.
template <typename Inside, typename Cut>
size_t clipEdge(const Point* in, size_t n, Point* out, Inside inside, Cut cut) {
    // One step can write two points, so the room in `out` is checked before each. `cut` runs only
    // when the ends lie on different sides, which keeps its divisor from being zero.
    size_t m = 0;
    for (size_t i = 0; i < n && m < kMaxClipped; ++i) {
        const Point& a = in[i];
        const Point& b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia)
            out[m++] = a;
        if (ia != ib && m < kMaxClipped)
            out[m++] = cut(a, b);
    }
    return m;
}

double clippedTriangleArea(const Point (&t)[3], const PixelBox& box) {
    Polygon a{}, b{};
    std::copy(std::begin(t), std::end(t), a.begin());
    size_t n = 3;
    auto atX = [](float x) {
        return [x](const Point& p, const Point& q) {
            return Point{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)};
        };
    };
    auto atY = [](float y) {
        return [y](const Point& p, const Point& q) {
            return Point{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y};
        };
    };
    n = clipEdge(
        a.data(), n, b.data(), [&](const Point& p) { return p.x >= box.minX; }, atX(box.minX));
    // Clipping (0,0), (4,0), (0,4) at maxX 2 gives (0,0), (2,0), (2,2), (0,4): area 6 of the 8.
    n = clipEdge(
        b.data(), n, a.data(), [&](const Point& p) { return p.x <= box.maxX; }, atX(box.maxX));
    n = clipEdge(
        a.data(), n, b.data(), [&](const Point& p) { return p.y >= box.minY; }, atY(box.minY));
    n = clipEdge(
        b.data(), n, a.data(), [&](const Point& p) { return p.y <= box.maxY; }, atY(box.maxY));
    // Each pass swaps the two arrays, so after four the result is back in `a`.
    return n < 3 ? 0 : polygonArea(a.data(), n);
}

} // namespace

double coveredArea(std::span<const Vertex> vertices, std::span<const uint16_t> indices, float kx, float ky,
                   const PixelBox& box) {
    double area = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Point t[3];
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = vertices[indices[i + k]];
            t[k] = {v.x * kx, v.y * ky};
            minX = k ? std::min(minX, t[k].x) : t[k].x;
            maxX = k ? std::max(maxX, t[k].x) : t[k].x;
            minY = k ? std::min(minY, t[k].y) : t[k].y;
            maxY = k ? std::max(maxY, t[k].y) : t[k].y;
        }
        // Touching an edge covers nothing.
        if (maxX <= box.minX || minX >= box.maxX || maxY <= box.minY || minY >= box.maxY)
            continue;
        if (minX >= box.minX && maxX <= box.maxX && minY >= box.minY && maxY <= box.maxY)
            area += polygonArea(t, 3);
        else
            area += clippedTriangleArea(t, box);
    }
    return area;
}

bool quadFillsBox(std::span<const Vertex> vertices, std::span<const uint16_t> indices, const PixelBox& box) {
    if (vertices.size() != 4 || indices.size() != 6)
        return false;
    float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    for (const Vertex& v : vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    if (minX > box.minX || maxX < box.maxX || minY > box.minY || maxY < box.maxY)
        return false;
    // Each vertex must sit on a corner, and every corner must have one: corner = bit 0 right, bit 1 top.
    int corner[4] = {};
    unsigned seen = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Vertex& v = vertices[i];
        // A tilted quad has a vertex off these bounds and fails here.
        if ((v.x != minX && v.x != maxX) || (v.y != minY && v.y != maxY))
            return false;
        corner[i] = (v.x == maxX ? 1 : 0) | (v.y == maxY ? 2 : 0);
        seen |= 1u << corner[i];
    }
    // Two vertices on one corner leave a bit unset, as does a rectangle without width or height.
    if (seen != 0xfu)
        return false;
    // A triangle of three corners is the half away from the corner it leaves out; the two halves
    // fill the rectangle when they leave out opposite corners (0 + 1 + 2 + 3 = 6).
    int missing[2] = {};
    for (int t = 0; t < 2; ++t) {
        int sum = 0;
        unsigned used = 0;
        for (int k = 0; k < 3; ++k) {
            const uint16_t index = indices[t * 3 + k];
            if (index >= 4)
                return false;
            const int c = corner[index];
            sum += c;
            used |= 1u << c;
        }
        // The sum gives the missing corner only if the three are distinct.
        if (__builtin_popcount(used) != 3)
            return false;
        missing[t] = 6 - sum;
    }
    // Opposite corners differ in both bits: triangles on corners 0, 1, 2 and 2, 1, 3 sum to 3 and
    // 6, leave out 3 and 0, and 3 ^ 0 is 3. Neighbours such as 0 and 1 give 1.
    return (missing[0] ^ missing[1]) == 3;
}

} // namespace engine
