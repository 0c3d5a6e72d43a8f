#pragma once

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A glyph of a face at one pixel size, rendered once: its metrics and coverage (a byte a pixel).
struct Glyph {
    int width = 0, height = 0;
    int left = 0, top = 0;
    float advance = 0;
    std::vector<uint8_t> coverage;
};

// The glyph of the face at the face's pixel size set now; no ink when it does not render.
Glyph renderGlyph(FT_Face face, FT_UInt index);

// Glyphs packed in shelves into one picture that many labels of a face and size draw from, so
// their meshes batch into one draw call. A glyph once placed never moves, and the picture keeps
// its size, so what is already submitted stays right while later labels add glyphs.
class GlyphPage {
public:
    GlyphPage(int width, int height)
        : width_(width), height_(height),
          rgba_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {
        // After a lost GL context the page's own pixels, every glyph placed so far, are its
        // source; the texture never leaves the page, so it cannot outlive it.
        texture_ = std::make_shared<Texture>(Image::premultiplied(width_, height_, rgba_),
                                             [this] { return Image::premultiplied(width_, height_, rgba_); });
    }
    GlyphPage(const GlyphPage&) = delete;
    GlyphPage& operator=(const GlyphPage&) = delete;

    struct Spot {
        int x = 0, y = 0;
    };

    int width() const { return width_; }
    int height() const { return height_; }
    const Spot* find(FT_UInt index) const {
        auto it = spots_.find(index);
        return it == spots_.end() ? nullptr : &it->second;
    }

    // Whether the glyphs it lacks of `wanted` fit in the room left.
    bool fits(const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) const {
        Cursor c = cursor_;
        for (auto& [index, g] : wanted)
            if (!spots_.count(index) && !c.place(*g, width_, height_))
                return false;
        return true;
    }

    // After fits(): places the glyphs it lacks.
    void add(const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) {
        for (auto& [index, g] : wanted) {
            if (spots_.count(index))
                continue;
            cursor_.place(*g, width_, height_);
            const Spot at = cursor_.last;
            spots_[index] = at;
            // White ink, kept premultiplied: every channel is the glyph's coverage.
            for (int gy = 0; gy < g->height; ++gy)
                for (int gx = 0; gx < g->width; ++gx) {
                    uint8_t* texel = &rgba_[(static_cast<size_t>(at.y + gy) * static_cast<size_t>(width_) +
                                             static_cast<size_t>(at.x + gx)) *
                                            4];
                    std::memset(texel,
                                g->coverage[static_cast<size_t>(gy) * static_cast<size_t>(g->width) +
                                            static_cast<size_t>(gx)],
                                4);
                }
            dirty_ = true;
        }
    }

    // The height a page of this width needs for `wanted` alone.
    static int packedHeight(int width, const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) {
        Cursor c;
        for (auto& [index, g] : wanted)
            c.place(*g, width, INT_MAX / 2);
        return c.y + c.shelf + 1;
    }

    // The picture with every glyph placed so far.
    const Texture& texture() {
        if (dirty_) {
            texture_->replace(Image::premultiplied(width_, height_, rgba_));
            dirty_ = false;
        }
        return *texture_;
    }

private:
    // Shelf packing with a pixel of air around each glyph, so that filtering never reads a neighbour.
    struct Cursor {
        int x = 1, y = 1, shelf = 0;
        Spot last;
        // False when a page of that size has no room for the glyph.
        bool place(const Glyph& g, int width, int height) {
            if (g.width + 2 > width)
                return false;
            if (x + g.width + 1 > width) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            if (y + g.height + 1 > height)
                return false;
            last = {x, y};
            x += g.width + 1;
            shelf = std::max(shelf, g.height);
            return true;
        }
    };

    int width_, height_;
    Cursor cursor_;
    std::vector<uint8_t> rgba_;
    std::unordered_map<FT_UInt, Spot> spots_;
    std::shared_ptr<Texture> texture_;
    bool dirty_ = false;
};

} // namespace engine
