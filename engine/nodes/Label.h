#pragma once

#include "engine/core/Node.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace engine {

class GlyphPage;

enum class TextAlign { Left, Center, Right };

// Text from a TrueType font at a pixel size, tinted by the node's colour. Each glyph of a font
// at a size is rasterised once, into a page that the labels of that font and size share, so
// drawing is one mesh, costs no FreeType work, and labels of one font and size batch together. Lines break at
// '\n' and, when a width is set, between words (a word longer than a line breaks where it crosses). Text is
// UTF-8; characters the font has no glyph for come from the fallback font, and those neither has (emoji in
// a feed's game name) are left out.
class Label : public Node {
public:
    // Used, with one log line per missing font name, when a font is not among the assets or does
    // not open; and for the characters a font has no glyph for.
    static constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    static std::shared_ptr<Label> create(const std::string& text, const std::string& fontFile, float size);
    Label(const std::string& text, const std::string& fontFile, float size);

    const std::string& string() const { return text_; }
    void setString(const std::string& text);
    // The same as the node's colour; named for the text's sake.
    void setTextColor(Color3B color) { setColor(color); }
    Color3B textColor() const { return color(); }

    TextAlign alignment() const { return align_; }
    void setAlignment(TextAlign align);
    // 0: lines are as long as their text. Otherwise lines wrap between words at this width and
    // the content is this wide; a single word longer than the width breaks where it crosses it.
    float maxLineWidth() const { return maxLineWidth_; }
    void setMaxLineWidth(float width);
    // 0: as many lines as the text needs. Otherwise text past this many lines is cut, the last
    // line ending in an ellipsis that stays within the width.
    int maxLines() const { return maxLines_; }
    void setMaxLines(int lines);

    // The font file actually in use (the fallback when the named one is missing); empty when no
    // font could be opened at all.
    const std::string& fontPath() const { return fontPath_; }
    float fontSize() const { return size_; }
    int lineCount() const { return lines_; }
    // Glyphs that are drawn (spaces and unknown characters are not).
    size_t glyphCount() const { return local_.size() / 4; }

    void draw(Renderer& renderer, const Affine& world, float opacity) override;

private:
    void layout();

    std::string text_;
    std::string fontPath_;
    // Owned by the font store, which keeps every face it opened.
    FT_FaceRec_* face_ = nullptr;
    FT_FaceRec_* fallback_ = nullptr;
    float size_ = 0;
    TextAlign align_ = TextAlign::Left;
    float maxLineWidth_ = 0;
    int maxLines_ = 0;
    int lines_ = 0;
    std::shared_ptr<GlyphPage> page_;
    // Four corners per glyph in the label's own space; the draw copy is carried to the screen.
    std::vector<Vertex> local_;
    std::vector<Vertex> world_;
    std::vector<uint16_t> indices_;
};

} // namespace engine
