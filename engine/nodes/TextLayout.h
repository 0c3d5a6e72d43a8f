#pragma once

#include "engine/nodes/Fonts.h"
#include "engine/nodes/GlyphPage.h"
#include "engine/nodes/GlyphStrike.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// A glyph on its line, at its pen position.
struct Placed {
    FT_UInt index;
    const Glyph* glyph;
    float x;
    int line;
};

// Where the glyphs of a text go on their lines, before they become a mesh.
struct TextLayout {
    std::vector<char32_t> codePoints;
    // The distinct glyphs with ink, in order of first use: what the page must hold.
    std::vector<std::pair<FT_UInt, const Glyph*>> inked;
    std::vector<Placed> placed;
    std::vector<float> lineWidths;
};

// Scratch kept from layout to layout (main thread only), so new text costs no allocation once
// its glyphs are known.
TextLayout& scratch();

struct LineMetrics {
    float ascender = 0;
    float lineHeight = 0;
};

LineMetrics lineMetrics(FT_Face face);

// Lays the glyphs of t.codePoints out on lines: a line ends at '\n' and, when maxWidth is set,
// before the word that would cross it; a word wider than a whole line breaks where it crosses.
class LineBreaker {
public:
    LineBreaker(const Faces& faces, Strike& strike, float maxWidth, TextLayout& t);

    void run();

    // Keeps the first `lines` lines, the last of them ending in an ellipsis within the width.
    void cutTo(int lines);

private:
    static constexpr char32_t kEllipsis = 0x2026;

    void addInk(FT_UInt key, const Glyph& g);
    bool crosses(float x, const Glyph& g) const;
    void place(char32_t cp);
    // The word after the last space moves down whole; the space stays behind, unmeasured.
    // Gives how far the word moved left.
    float wrapAtBreak(float x);
    void endLine();

    const Faces& faces_;
    Strike& strike_;
    float maxWidth_;
    TextLayout& t_;
    float pen_ = 0;
    FT_UInt previous_ = 0;
    // The space at which the current line may break, as an index into placed.
    size_t breakAt_ = SIZE_MAX;
};

} // namespace engine
