/*
 * Reduces a picture's alpha channel to one span of texels per row, then answers box queries from
 * those spans alone, without going back to the pixels.
 */
#include "engine/render/VisibleRows.h"

#include <algorithm>

namespace engine {

std::shared_ptr<const VisibleRows> VisibleRows::of(const Image& image) {
    if (image.empty() || image.opaque())
        return nullptr;
    auto rows = std::make_shared<VisibleRows>();
    const int w = image.width();
    rows->width_ = w;
    rows->rows_.resize(static_cast<size_t>(image.height()));
    const uint8_t* p = image.pixels().data();
    for (Run& run : rows->rows_) {
        auto shows = [p](int x) { return p[static_cast<size_t>(x) * 4 + 3] != 0; };
        int first = 0;
        while (first < w && !shows(first))
            ++first;
        // A fully transparent row ends with first == last == w; stopping at first keeps the run
        // from turning backwards.
        int last = w;
        while (last > first && !shows(last - 1))
            --last;
        run = {first, last};
        p += static_cast<size_t>(w) * 4;
    }
    return rows;
}

bool VisibleRows::shows(const TexelBox& box) const {
    const int x0 = std::max(box.x, 0), x1 = std::min(box.x + box.width, width_);
    const int y0 = std::max(box.y, 0), y1 = std::min(box.y + box.height, static_cast<int>(rows_.size()));
    for (int y = y0; y < y1 && x0 < x1; ++y) {
        const Run& run = rows_[static_cast<size_t>(y)];
        // Spans are half-open: a run [3, 7) meets a box over [6, 9), but not one over [7, 9).
        if (run.first < x1 && x0 < run.last && run.first < run.last)
            return true;
    }
    return false;
}

} // namespace engine
