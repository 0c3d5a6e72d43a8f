#pragma once

#include "engine/nodes/Fonts.h"
#include "engine/nodes/GlyphPage.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// Every glyph rendered so far of a face at a pixel size, and the pages labels of it share.
// Pages live as long as a label uses them. Main thread only.
struct Strike {
    std::unordered_map<FT_UInt, Glyph> glyphs;
    std::vector<std::weak_ptr<GlyphPage>> pages;

    // The glyph of `key` (see kFallbackGlyph), rendered on first use.
    const Glyph& glyph(const Faces& faces, FT_UInt key);

    // A page with room for the glyphs it lacks of `wanted`: a shared one, or a page of its own.
    std::shared_ptr<GlyphPage> pageFor(const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted);
};

// The strike of a face at a pixel size, kept for as long as the program runs. Main thread only.
Strike& strikeOf(FT_Face face, int pixels);

} // namespace engine
