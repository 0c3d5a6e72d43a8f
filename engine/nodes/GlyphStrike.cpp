#include "engine/nodes/GlyphStrike.h"

#include <cmath>
#include <map>

namespace engine {
namespace {

// A shared page holds the glyphs of most labels of one size; a label whose glyphs would not fit
// an empty one gets a page of its own.
constexpr int kPageSize = 512;

} // namespace

const Glyph& Strike::glyph(const Faces& faces, FT_UInt key) {
    auto it = glyphs.find(key);
    if (it == glyphs.end()) {
        FT_Face face = key & kFallbackGlyph ? faces.fallback : faces.font;
        it = glyphs.emplace(key, renderGlyph(face, key & ~kFallbackGlyph)).first;
    }
    return it->second;
}

std::shared_ptr<GlyphPage> Strike::pageFor(const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) {
    std::erase_if(pages, [](auto& p) { return p.expired(); });
    for (auto& weak : pages)
        if (auto page = weak.lock(); page->fits(wanted))
            return page;
    auto page = std::make_shared<GlyphPage>(kPageSize, kPageSize);
    if (page->fits(wanted)) {
        pages.push_back(page);
        return page;
    }
    // Square enough for its glyphs, as tight as the shelves allow.
    size_t area = 0;
    int widest = 0;
    for (auto& [index, g] : wanted) {
        area += static_cast<size_t>(g->width + 1) * static_cast<size_t>(g->height + 1);
        widest = std::max(widest, g->width);
    }
    int width = std::max(widest + 2, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))) + 2);
    return std::make_shared<GlyphPage>(width, GlyphPage::packedHeight(width, wanted));
}

Strike& strikeOf(FT_Face face, int pixels) {
    static std::map<std::pair<FT_Face, int>, Strike> strikes;
    return strikes[{face, pixels}];
}

} // namespace engine
