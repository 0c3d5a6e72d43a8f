/*
 * Turns a UTF-8 string into one textured triangle mesh and submits it whenever the label is drawn.
 * A change to the text, alignment, line limit or width goes through layout(), which breaks the
 * lines, sizes the node, puts the glyphs on a shared page and fills local_ and indices_. draw()
 * then only moves and tints those vertices into world_, so the two vertex buffers must stay
 * equally long. A null page_ or an empty mesh is the normal state for text without ink or without
 * a usable font.
 */
#include "engine/nodes/Label.h"

#include "engine/nodes/Fonts.h"
#include "engine/nodes/GlyphPage.h"
#include "engine/nodes/GlyphStrike.h"
#include "engine/nodes/TextLayout.h"
#include "engine/nodes/Utf8.h"
#include "engine/render/Renderer.h"
#include "engine/system/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr const char* kTag = "Label";
// One index per corner must fit in 16 bits.
constexpr size_t kMaxGlyphs = 65536 / 4;

float widest(const std::vector<float>& widths) {
    float w = 0;
    for (float line : widths)
        w = std::max(w, line);
    return w;
}

// Four corners a glyph with ink, each line moved by its share of the room its alignment leaves.
void buildMesh(const TextLayout& t, const GlyphPage& page, Size size, LineMetrics metrics, TextAlign align,
               std::vector<Vertex>& vertices, std::vector<uint16_t>& indices) {
    const float alignShare = align == TextAlign::Left ? 0.0f : align == TextAlign::Center ? 0.5f : 1.0f;
    const float aw = static_cast<float>(page.width()), ah = static_cast<float>(page.height());
    for (const Placed& p : t.placed) {
        const Glyph& g = *p.glyph;
        if (g.width == 0)
            continue;
        // The last glyph that fits starts at vertex 65532 and ends at 65535, the largest 16-bit
        // index; one more would wrap round to the first corners.
        if (vertices.size() / 4 == kMaxGlyphs) {
            log(kTag, "text of %zu glyphs cut at %zu", t.placed.size(), kMaxGlyphs);
            break;
        }
        // The result is dereferenced unchecked, so layout() has to add the inked glyphs to this
        // page before it builds the mesh.
        const GlyphPage::Spot& at = *page.find(p.index);
        float offset = std::round((size.width - t.lineWidths[static_cast<size_t>(p.line)]) * alignShare);
        // Y grows upwards from the bottom of the content: two lines of height 20 with an ascender
        // of 15 make it 40 high, with baselines at 25 and 5.
        float baseline = size.height - metrics.ascender - metrics.lineHeight * static_cast<float>(p.line);
        float x0 = offset + std::round(p.x) + static_cast<float>(g.left);
        float y1 = baseline + static_cast<float>(g.top);
        Rect r{x0, y1 - static_cast<float>(g.height), static_cast<float>(g.width),
               static_cast<float>(g.height)};
        // Page rows run from the top: the glyph's bottom edge is its larger v.
        Vec2 uv0{static_cast<float>(at.x) / aw, static_cast<float>(at.y + g.height) / ah};
        Vec2 uv1{static_cast<float>(at.x + g.width) / aw, static_cast<float>(at.y) / ah};
        Quad q = Quad::make({}, r, uv0, uv1, {});
        auto base = static_cast<uint16_t>(vertices.size());
        vertices.insert(vertices.end(), std::begin(q.v), std::end(q.v));
        for (uint16_t k : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<uint16_t>(base + k));
    }
}

} // namespace

std::shared_ptr<Label> Label::create(const std::string& text, const std::string& fontFile, float size) {
    return std::make_shared<Label>(text, fontFile, size);
}

Label::Label(const std::string& text, const std::string& fontFile, float size) : text_(text), size_(size) {
    setAnchorPoint({0.5f, 0.5f});
    face_ = Fonts::get().open(fontFile, fontPath_);
    // Stays null when the font in use is the fallback itself, so layout() does not size the same
    // face twice.
    if (face_ && face_ != Fonts::get().fallback())
        fallback_ = Fonts::get().fallback();
    layout();
}

void Label::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    layout();
}

void Label::setAlignment(TextAlign align) {
    if (align == align_)
        return;
    // Line offsets are baked into the mesh, so even a pure shift needs a new layout.
    align_ = align;
    layout();
}

void Label::setMaxLines(int lines) {
    // Clamped before the comparison, so going from 0 to a negative limit counts as no change.
    lines = std::max(lines, 0);
    if (lines == maxLines_)
        return;
    maxLines_ = lines;
    layout();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(width, 0.0f);
    if (width == maxLineWidth_)
        return;
    maxLineWidth_ = width;
    layout();
}

void Label::layout() {
    local_.clear();
    indices_.clear();
    // The page stays while the label lays out again: a label that changes its text every frame
    // keeps drawing from the page that already holds its glyphs.
    std::shared_ptr<GlyphPage> keep = std::move(page_);
    lines_ = 0;
    if (!face_ || text_.empty()) {
        setContentSize({});
        world_.clear();
        return;
    }
    const int pixels = static_cast<int>(std::max(1L, std::lround(size_)));
    const Faces faces{face_, fallback_};
    // The pixel size is state of the face, which other labels may have set differently since; it
    // has to be set again before the metrics are read.
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    if (fallback_)
        FT_Set_Pixel_Sizes(fallback_, 0, static_cast<FT_UInt>(pixels));
    const LineMetrics metrics = lineMetrics(face_);
    Strike& strike = strikeOf(face_, pixels);

    TextLayout& text = scratch();
    decodeUtf8(text_, text.codePoints);
    LineBreaker lines(faces, strike, maxLineWidth_, text);
    lines.run();
    if (maxLines_ > 0 && text.lineWidths.size() > static_cast<size_t>(maxLines_))
        lines.cutTo(maxLines_);
    // Counted after the cut, because the content height and the baselines both follow from it.
    lines_ = static_cast<int>(text.lineWidths.size());

    const Size size{maxLineWidth_ > 0 ? maxLineWidth_ : std::ceil(widest(text.lineWidths)),
                    metrics.lineHeight * static_cast<float>(lines_)};
    setContentSize(size);
    // Text of spaces alone keeps its size for placement but needs no page.
    if (text.inked.empty()) {
        world_.clear();
        return;
    }
    page_ = strike.pageFor(text.inked);
    page_->add(text.inked);
    buildMesh(text, *page_, size, metrics, align_, local_, indices_);
    world_.resize(local_.size());
}

void Label::draw(Renderer& renderer, const Affine& world, float opacity) {
    if (!page_ || local_.empty())
        return;
    const Texture& texture = page_->texture();
    // Colour and opacity are applied here rather than in layout(), so changing them leaves the
    // mesh alone.
    VertexColor c = vertexColor(color(), opacity, texture.premultipliedAlpha());
    for (size_t i = 0; i < local_.size(); ++i) {
        Vec2 p = world.apply({local_[i].x, local_[i].y});
        world_[i] = {p.x, p.y, local_[i].u, local_[i].v, c};
    }
    renderer.submitTriangles(globalZOrder(), texture, world_, indices_);
}

} // namespace engine
