#pragma once

#include "engine/render/Image.h"

#include <memory>
#include <vector>

namespace engine {

// Where a picture shows, row by row: each row's texels from the first to the last whose alpha is
// not 0. It answers whether anything of a box of the picture shows once the pixels have gone to
// the GL, and says no only where nothing does (a gap inside a row counts as showing), so what
// covers only such texels may be left out.
class VisibleRows {
public:
    // Null for an empty or opaque picture: it shows everywhere its box does.
    static std::shared_ptr<const VisibleRows> of(const Image& image);

    // Whether any texel of `box` (clipped to the picture) may show.
    bool shows(const TexelBox& box) const;

private:
    // Texels [first, last) of a row; none when first >= last.
    struct Run {
        int first = 0, last = 0;
    };

    int width_ = 0;
    std::vector<Run> rows_;
};

} // namespace engine
