#pragma once

#include "engine/render/Image.h"
#include "engine/render/Vertex.h"

#include <cstdint>
#include <vector>

namespace engine {

// A picture's alpha alone, a byte a texel: all a stamp that cuts holes needs. The texels keep a
// border of one copied from the edge, so that filtering near an edge needs no clamping.
class AlphaPicture {
public:
    AlphaPicture() = default;
    // `alpha` holds width * height bytes, rows from the top; anything else gives an empty picture.
    AlphaPicture(int width, int height, const std::vector<uint8_t>& alpha);
    static AlphaPicture of(const Image& image);

    bool empty() const { return texels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows of stride() texels from the top, the border's row first and each row's border texel
    // first: the picture's texel (x, y) is at (y + 1) * stride() + x + 1.
    int stride() const { return width_ + 2; }
    const uint8_t* texels() const { return texels_.data(); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> texels_;
};

// Rows [first, first + count) of a picture.
struct RowBand {
    int first = 0, count = 0;
    bool empty() const { return count <= 0; }
};

// Lowers the alpha of `pixels` (RGBA rows from the bottom, as the GL keeps what it drew, one unit
// of the quad's coordinates a pixel) where `quad` lies textured with `stamp`, as the GL drawing
// it with the erasing blend and only alpha written would: a pixel whose centre lies in the quad
// keeps its alpha times one minus the stamp's, sampled linearly and clamped at its edges, times
// the quad's alpha. Colours stay. The quad is a parallelogram, as every node's is. Returns the
// rows it changed: none when every pixel under the stamp was already clear.
RowBand cutAlpha(Image& pixels, const AlphaPicture& stamp, const Quad& quad);

} // namespace engine
