#include "engine/render/AlphaCut.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kChannels = 4, kAlpha = 3;
// Below this area in pixels a quad covers no pixel's centre that matters.
constexpr float kFlat = 1e-6f;

} // namespace

AlphaPicture::AlphaPicture(int width, int height, const std::vector<uint8_t>& alpha) {
    if (width <= 0 || height <= 0 || alpha.size() != static_cast<size_t>(width) * height)
        return;
    width_ = width;
    height_ = height;
    texels_.resize(static_cast<size_t>(stride()) * (height + 2));
    for (int y = -1; y <= height; ++y) {
        const uint8_t* from = alpha.data() + static_cast<size_t>(std::clamp(y, 0, height - 1)) * width;
        uint8_t* to = texels_.data() + static_cast<size_t>(y + 1) * stride();
        to[0] = from[0];
        std::copy(from, from + width, to + 1);
        to[width + 1] = from[width - 1];
    }
}

AlphaPicture AlphaPicture::of(const Image& image) {
    std::vector<uint8_t> alpha;
    alpha.reserve(image.pixels().size() / kChannels);
    for (size_t i = kAlpha; i < image.pixels().size(); i += kChannels)
        alpha.push_back(image.pixels()[i]);
    return AlphaPicture(image.width(), image.height(), alpha);
}

RowBand cutAlpha(Image& pixels, const AlphaPicture& stamp, const Quad& quad) {
    const Vertex& o = quad.v[0];
    const float e1x = quad.v[1].x - o.x, e1y = quad.v[1].y - o.y;
    const float e2x = quad.v[2].x - o.x, e2y = quad.v[2].y - o.y;
    const float det = e1x * e2y - e1y * e2x;
    const float opacity = static_cast<float>(o.color.a) / 255;
    if (pixels.empty() || stamp.empty() || std::fabs(det) < kFlat || opacity <= 0)
        return {};

    float minX = o.x, maxX = o.x, minY = o.y, maxY = o.y;
    for (const Vertex& v : quad.v) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // The pixels whose centres (x + 0.5) may lie inside.
    const int x0 = std::max(0, static_cast<int>(std::ceil(minX - 0.5f)));
    const int x1 = std::min(pixels.width() - 1, static_cast<int>(std::floor(maxX - 0.5f)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int y1 = std::min(pixels.height() - 1, static_cast<int>(std::floor(maxY - 0.5f)));
    if (x0 > x1 || y0 > y1)
        return {};

    // (s, t) says where a point lies along the quad's two edges from its first corner, 0 to 1
    // inside; they and the texel coordinates change by fixed steps from pixel to pixel.
    const float sx = e2y / det, sy = -e2x / det, tx = -e1y / det, ty = e1x / det;
    const auto w = static_cast<float>(stamp.width()), h = static_cast<float>(stamp.height());
    const float du1 = (quad.v[1].u - o.u) * w, du2 = (quad.v[2].u - o.u) * w;
    const float dv1 = (quad.v[1].v - o.v) * h, dv2 = (quad.v[2].v - o.v) * h;
    const float ux = sx * du1 + tx * du2, uy = sy * du1 + ty * du2;
    const float vx = sx * dv1 + tx * dv2, vy = sy * dv1 + ty * dv2;
    // Texel centres lie at .5; the border moves the first texel to 1, so inside the quad the
    // coordinates are positive and truncation floors them.
    const float u0 = o.u * w + 0.5f, v0 = o.v * h + 0.5f;
    const float keep = opacity / 255;
    const int lastX = stamp.width(), lastY = stamp.height();
    const int stride = stamp.stride();
    const uint8_t* texels = stamp.texels();
    const size_t rowBytes = static_cast<size_t>(pixels.width()) * kChannels;
    uint8_t* rows = pixels.pixels().data();
    int firstChanged = pixels.height(), lastChanged = -1;
    for (int y = y0; y <= y1; ++y) {
        uint8_t* alpha = rows + y * rowBytes + static_cast<size_t>(x0) * kChannels + kAlpha;
        const float dx = static_cast<float>(x0) + 0.5f - o.x, dy = static_cast<float>(y) + 0.5f - o.y;
        float s = dx * sx + dy * sy, t = dx * tx + dy * ty;
        float u = u0 + dx * ux + dy * uy, v = v0 + dx * vx + dy * vy;
        bool changed = false;
        for (int x = x0; x <= x1; ++x, alpha += kChannels, s += sx, t += tx, u += ux, v += vx) {
            // A finger goes over the same place again and again: what is gone stays gone.
            if (*alpha == 0 || s < 0 || s >= 1 || t < 0 || t >= 1)
                continue;
            const int iu = std::clamp(static_cast<int>(u), 0, lastX),
                      iv = std::clamp(static_cast<int>(v), 0, lastY);
            const float fu = u - static_cast<float>(iu), fv = v - static_cast<float>(iv);
            const uint8_t* top = texels + iv * stride + iu;
            const uint8_t* bottom = top + stride;
            const float upper = top[0] + (top[1] - top[0]) * fu;
            const float lower = bottom[0] + (bottom[1] - bottom[0]) * fu;
            const float a = upper + (lower - upper) * fv;
            const auto cut = static_cast<uint8_t>(static_cast<float>(*alpha) * (1 - a * keep) + 0.5f);
            changed |= cut != *alpha;
            *alpha = cut;
        }
        if (changed) {
            firstChanged = std::min(firstChanged, y);
            lastChanged = y;
        }
    }
    if (lastChanged < 0)
        return {};
    return {firstChanged, lastChanged - firstChanged + 1};
}

} // namespace engine
