/*
 * Renders one glyph through FreeType and copies its metrics and pixels out of the face's slot,
 * which the next load on that face overwrites.
 */
#include "engine/nodes/GlyphPage.h"

#include <cstddef>

namespace engine {

Glyph renderGlyph(FT_Face face, FT_UInt index) {
    Glyph g;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    // FreeType counts this in 1/64 pixel: 640 gives 10. It is set before the return below, so a
    // space, which has no pixels, keeps its advance.
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    const FT_Bitmap& bm = slot->bitmap;
    bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY, mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((!gray && !mono) || bm.width == 0 || bm.rows == 0)
        return g;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.coverage.reserve(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        // A mono row packs eight pixels a byte, leftmost in the high bit: x = 10 tests 0x20 of
        // byte 1.
        for (int x = 0; x < g.width; ++x)
            g.coverage.push_back(gray ? row[x] : (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0);
    }
    return g;
}

} // namespace engine
