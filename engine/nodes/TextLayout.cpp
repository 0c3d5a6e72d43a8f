/*
 * Turns code points into glyphs placed on lines, one at a time without looking ahead. A breaker
 * first clears the results in its TextLayout, run() fills them, and cutTo() may then shorten them.
 * The number of widths in lineWidths doubles as the index of the line being filled, so a line
 * break has to push its width before the next glyph is placed.
 */
#include "engine/nodes/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// Between two glyphs of the label's font; a fallback glyph keeps its distance.
float kerning(FT_Face face, FT_UInt previous, FT_UInt index) {
    if (!previous || ((previous | index) & kFallbackGlyph) || !FT_HAS_KERNING(face))
        return 0;
    // FreeType gives 26.6 fixed point, 64 units a pixel: -128 moves the glyph 2 pixels left.
    FT_Vector kern{};
    if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) != 0)
        return 0;
    return static_cast<float>(kern.x) / 64.0f;
}

} // namespace

TextLayout& scratch() {
    static TextLayout layout;
    return layout;
}

LineMetrics lineMetrics(FT_Face face) {
    const FT_Size_Metrics& m = face->size->metrics;
    return {std::ceil(static_cast<float>(m.ascender) / 64.0f),
            std::round(static_cast<float>(m.height) / 64.0f)};
}

LineBreaker::LineBreaker(const Faces& faces, Strike& strike, float maxWidth, TextLayout& t)
    : faces_(faces), strike_(strike), maxWidth_(maxWidth), t_(t) {
    t_.inked.clear();
    t_.placed.clear();
    t_.lineWidths.clear();
}

void LineBreaker::run() {
    for (char32_t cp : t_.codePoints) {
        if (cp == '\n')
            endLine();
        else
            place(cp);
    }
    // The last line has no '\n' to close it; empty text still gets one line, of width 0.
    endLine();
}

void LineBreaker::cutTo(int lines) {
    auto& placed = t_.placed;
    std::erase_if(placed, [lines](const Placed& p) { return p.line >= lines; });
    // `lines` must be at least 1, since the last line's width is written below.
    t_.lineWidths.resize(static_cast<size_t>(lines));
    const int last = lines - 1;
    const FT_UInt key = faces_.find(kEllipsis);
    const Glyph* dots = key ? &strike_.glyph(faces_, key) : nullptr;
    const float room = maxWidth_ > 0 ? maxWidth_ : std::numeric_limits<float>::max();
    const float dotsWidth = dots ? dots->advance : 0;
    // Glyphs without ink go too, so the dots follow a visible one. With room 100 and dots 12 wide,
    // a glyph at 85 with advance 10 goes (107), one at 76 with advance 9 stays (97).
    while (!placed.empty() && placed.back().line == last &&
           (placed.back().glyph->width == 0 ||
            placed.back().x + placed.back().glyph->advance + dotsWidth > room))
        placed.pop_back();
    const bool onLast = !placed.empty() && placed.back().line == last;
    const float x = onLast ? placed.back().x + placed.back().glyph->advance : 0;
    t_.lineWidths.back() = x + dotsWidth;
    if (!dots)
        return;
    addInk(key, *dots);
    placed.push_back({key, dots, x, last});
}

void LineBreaker::addInk(FT_UInt key, const Glyph& g) {
    if (g.width > 0 &&
        std::none_of(t_.inked.begin(), t_.inked.end(), [key](auto& k) { return k.first == key; }))
        t_.inked.emplace_back(key, &g);
}

bool LineBreaker::crosses(float x, const Glyph& g) const {
    return maxWidth_ > 0 && x + g.advance > maxWidth_;
}

void LineBreaker::place(char32_t cp) {
    FT_UInt key = faces_.find(cp);
    if (key == 0)
        return;
    const Glyph& g = strike_.glyph(faces_, key);
    addInk(key, g);
    float x = pen_ + kerning(faces_.font, previous_, key);
    if (cp != ' ' && crosses(x, g)) {
        if (breakAt_ != SIZE_MAX)
            x -= wrapAtBreak(x);
        // What is left of the word is still wider than a line: it goes on below from here.
        if (crosses(x, g) && x > 0) {
            // A glyph already at 0 stays however wide it is, or an empty line would come before
            // it.
            t_.lineWidths.push_back(x);
            x = 0;
        }
    }
    t_.placed.push_back({key, &g, x, static_cast<int>(t_.lineWidths.size())});
    if (cp == ' ')
        breakAt_ = t_.placed.size() - 1;
    pen_ = x + g.advance;
    previous_ = key;
}

float LineBreaker::wrapAtBreak(float x) {
    auto& placed = t_.placed;
    // With width 100, a space at 40 and its word from 45, a glyph of advance 10 at 95 crosses: the
    // line is 40 wide, the word moves left by 45 and the glyph lands at 50.
    float shift = breakAt_ + 1 < placed.size() ? placed[breakAt_ + 1].x : x;
    t_.lineWidths.push_back(placed[breakAt_].x);
    for (size_t k = breakAt_ + 1; k < placed.size(); ++k) {
        placed[k].x -= shift;
        ++placed[k].line;
    }
    breakAt_ = SIZE_MAX;
    return shift;
}

void LineBreaker::endLine() {
    t_.lineWidths.push_back(pen_);
    pen_ = 0;
    previous_ = 0;
    breakAt_ = SIZE_MAX;
}

} // namespace engine
