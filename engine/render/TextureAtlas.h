#pragma once

#include "engine/render/Image.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Texture;

// Small pictures share page textures, so that sprites of different pictures of one page go out
// in one draw call. Pictures are packed bottom-left on a skyline up to kAtlasPageSide a side; the page's GL
// texture is only as large as what is packed.
constexpr int kAtlasPageSide = 2048;
// Larger pictures (backgrounds, full-screen covers) keep a texture of their own.
constexpr int kMaxAtlasPictureSide = 512;
// Edge pixels repeated around each picture, so that linear filtering at a picture's edge reads
// the picture and never its neighbour.
constexpr int kAtlasPadding = 2;
// A page whose GL texture must grow (pictures come after its first draw: downloads) grows by
// this share at least, so that pictures arriving one by one do not copy it each time.
constexpr int kAtlasGrowthPercent = 50;

// Where a picture lies on its page, in texels, without its padding.
struct AtlasRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// One shared texture and the pictures on it. Its GL texture is made at the first draw, as large
// as what is packed, and made larger (its content copied on the GL side) when more comes.
// Main thread only.
class AtlasPage {
public:
    AtlasPage() = default;
    ~AtlasPage();
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;

    // Room for a width x height picture, padding around it; none when the page is full.
    std::optional<AtlasRect> allocate(int width, int height);

    // The GL texture covering all that is packed, made or grown as needed. 0 when it cannot be made.
    unsigned glName();
    // Changes whenever the GL texture is made anew without its old content (first made, a lost
    // context): its pictures upload themselves again when it differs from the one they hold.
    unsigned epoch() const { return epoch_; }
    // Writes a premultiplied picture into `rect` and repeats its edges into the padding.
    void upload(const AtlasRect& rect, const Image& pixels);

    // A region's place on the page in 0..1 texture coordinates of the GL texture.
    float u(float x) const { return x / static_cast<float>(width_); }
    float v(float y) const { return y / static_cast<float>(height_); }

    // Bytes of the page's GL texture (or of what it will be made as).
    size_t bytes() const;
    size_t heldTexels() const { return heldTexels_; }
    size_t packedTexels() const { return packedTexels_; }
    const std::vector<Texture*>& regions() const { return regions_; }

private:
    friend class Texture;
    friend class TextureAtlas;

    // The skyline: the top of what is packed, as runs of one height from left to right.
    struct Run {
        int x, y, width;
    };
    // The GL texture's size from now on: what is packed, with room to grow once it is made.
    void plan();
    void attach(Texture* texture, const AtlasRect& rect);
    void detach(Texture* texture, const AtlasRect& rect);
    // Copies `from`'s padded rect of another page (uploaded in this context) into `to` here.
    bool copyFrom(AtlasPage& other, const AtlasRect& from, const AtlasRect& to);

    std::vector<Run> skyline_{{0, 0, kAtlasPageSide}};
    int usedWidth_ = 0, usedHeight_ = 0;
    std::vector<Texture*> regions_;
    size_t heldTexels_ = 0;
    size_t packedTexels_ = 0;
    unsigned name_ = 0;
    unsigned generation_ = 0;
    int width_ = 1, height_ = 1;
    int madeWidth_ = 0, madeHeight_ = 0;
    unsigned epoch_ = 0;
};

// The pages of the texture cache. Pictures asked for between two seal() calls fill pages of
// their own, so a screen's pictures are not spread over the pages of the one before.
class TextureAtlas {
public:
    // Puts a picture of the cache on a page when it is small enough; false: it stays alone.
    bool place(Texture& texture);
    // Pictures placed from now on start a new page.
    void seal();
    // Moves the pictures still held on pages that have lost any (all but the open page) to the
    // open page, so those pages go: after a navigation only what both screens show survives.
    void repack();

    // Pages alive, and the bytes of their GL textures.
    size_t pageCount() const;
    size_t bytes() const;

private:
    std::shared_ptr<AtlasPage> openPage();
    void prune();

    std::weak_ptr<AtlasPage> open_;
    std::vector<std::weak_ptr<AtlasPage>> pages_;
};

} // namespace engine
