#include "engine/nodes/Label.h"

#include "engine/render/Renderer.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace engine {
namespace {

constexpr const char* kTag = "Label";
// One index per corner must fit in 16 bits.
constexpr size_t kMaxGlyphs = 65536 / 4;

// Only well-formed sequences give code points: a stray or truncated byte from a feed is dropped
// rather than guessed at.
void decodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80             ? 1
                     : (b & 0xE0) == 0xC0 ? 2
                     : (b & 0xF0) == 0xE0 ? 3
                     : (b & 0xF8) == 0xF0 ? 4
                                          : 0;
        if (len == 0 || i + len > s.size()) {
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len && ok; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

// Faces are opened once per file and kept: a game has one or two fonts. Main thread only.
class Fonts {
public:
    static Fonts& get() {
        static Fonts fonts;
        return fonts;
    }

    // The face for a font name, or the fallback's; `path` is set to the file used.
    FT_Face open(const std::string& name, std::string& path) {
        std::string full = Files::get().fullPath(name);
        if (FT_Face face = full.empty() ? nullptr : load(full)) {
            path = full;
            return face;
        }
        if (reported_.insert(name).second)
            log(kTag, "font %s %s; using %s", name.c_str(), full.empty() ? "not found" : "does not open",
                Label::kFallbackFont);
        path = Label::kFallbackFont;
        if (FT_Face face = load(path))
            return face;
        path.clear();
        return nullptr;
    }

    // The face that glyphs missing from a label's font come from; null when it does not open.
    FT_Face fallback() { return load(Label::kFallbackFont); }

private:
    struct Font {
        std::vector<uint8_t> bytes;
        FT_Face face = nullptr;
    };

    Fonts() {
        if (FT_Init_FreeType(&library_) != 0) {
            log(kTag, "FreeType does not start; labels stay empty");
            library_ = nullptr;
        }
    }
    ~Fonts() {
        for (auto& [path, font] : fonts_)
            if (font.face)
                FT_Done_Face(font.face);
        if (library_)
            FT_Done_FreeType(library_);
    }

    // A file that failed once stays failed: assets do not change while the game runs.
    FT_Face load(const std::string& path) {
        if (auto it = fonts_.find(path); it != fonts_.end())
            return it->second.face;
        Font& font = fonts_[path];
        if (!library_)
            return nullptr;
        auto bytes = Files::get().readBytes(path);
        if (!bytes || bytes->empty())
            return nullptr;
        // FreeType reads the face from this memory for as long as the face lives.
        font.bytes = std::move(*bytes);
        if (FT_New_Memory_Face(library_, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0,
                               &font.face) != 0) {
            font.face = nullptr;
            font.bytes.clear();
            log(kTag, "%s is not a font FreeType reads", path.c_str());
        }
        return font.face;
    }

    FT_Library library_ = nullptr;
    std::unordered_map<std::string, Font> fonts_;
    std::unordered_set<std::string> reported_;
};

// A glyph of a label's font, or with this bit set of the fallback font, by its index there.
constexpr FT_UInt kFallbackGlyph = 1u << 31;

// The two faces a label draws from.
struct Faces {
    FT_Face font = nullptr;
    FT_Face fallback = nullptr;

    // The glyph for a character, from the font or else the fallback; 0 when neither has it.
    FT_UInt find(char32_t cp) const {
        if (FT_UInt index = FT_Get_Char_Index(font, cp))
            return index;
        FT_UInt index = fallback ? FT_Get_Char_Index(fallback, cp) : 0;
        return index ? index | kFallbackGlyph : 0;
    }
};

// A glyph of a face at one pixel size, rendered once: its metrics and coverage (a byte a pixel).
struct Glyph {
    int width = 0, height = 0;
    int left = 0, top = 0;
    float advance = 0;
    std::vector<uint8_t> coverage;
};

Glyph renderGlyph(FT_Face face, FT_UInt index) {
    Glyph g;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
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
        for (int x = 0; x < g.width; ++x)
            g.coverage.push_back(gray ? row[x] : (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0);
    }
    return g;
}

} // namespace

// Glyphs packed in shelves into one picture that many labels of a face and size draw from, so
// their meshes batch into one draw call. A glyph once placed never moves, and the picture keeps
// its size, so what is already submitted stays right while later labels add glyphs.
class GlyphPage {
public:
    GlyphPage(int width, int height)
        : width_(width), height_(height),
          rgba_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {
        for (size_t i = 0; i < rgba_.size(); i += 4)
            rgba_[i] = rgba_[i + 1] = rgba_[i + 2] = 255;
        // After a lost GL context the page's own pixels, every glyph placed so far, are its
        // source; the texture never leaves the page, so it cannot outlive it.
        texture_ = std::make_shared<Texture>(Image(width_, height_, rgba_),
                                             [this] { return Image(width_, height_, rgba_); });
    }
    GlyphPage(const GlyphPage&) = delete;
    GlyphPage& operator=(const GlyphPage&) = delete;

    struct Spot {
        int x = 0, y = 0;
    };

    int width() const { return width_; }
    int height() const { return height_; }
    const Spot* find(FT_UInt index) const {
        auto it = spots_.find(index);
        return it == spots_.end() ? nullptr : &it->second;
    }

    // Whether the glyphs it lacks of `wanted` fit in the room left.
    bool fits(const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) const {
        Cursor c = cursor_;
        for (auto& [index, g] : wanted)
            if (!spots_.count(index) && !c.place(*g, width_, height_))
                return false;
        return true;
    }

    // After fits(): places the glyphs it lacks.
    void add(const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) {
        for (auto& [index, g] : wanted) {
            if (spots_.count(index))
                continue;
            cursor_.place(*g, width_, height_);
            const Spot at = cursor_.last;
            spots_[index] = at;
            for (int gy = 0; gy < g->height; ++gy)
                for (int gx = 0; gx < g->width; ++gx)
                    rgba_[(static_cast<size_t>(at.y + gy) * static_cast<size_t>(width_) +
                           static_cast<size_t>(at.x + gx)) *
                              4 +
                          3] = g->coverage[static_cast<size_t>(gy) * static_cast<size_t>(g->width) +
                                           static_cast<size_t>(gx)];
            dirty_ = true;
        }
    }

    // The height a page of this width needs for `wanted` alone.
    static int packedHeight(int width, const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) {
        Cursor c;
        for (auto& [index, g] : wanted)
            c.place(*g, width, INT_MAX / 2);
        return c.y + c.shelf + 1;
    }

    // The picture with every glyph placed so far.
    const Texture& texture() {
        if (dirty_) {
            texture_->replace(Image(width_, height_, rgba_));
            dirty_ = false;
        }
        return *texture_;
    }

private:
    // Shelf packing with a pixel of air around each glyph, so that filtering never reads a neighbour.
    struct Cursor {
        int x = 1, y = 1, shelf = 0;
        Spot last;
        // False when a page of that size has no room for the glyph.
        bool place(const Glyph& g, int width, int height) {
            if (g.width + 2 > width)
                return false;
            if (x + g.width + 1 > width) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            if (y + g.height + 1 > height)
                return false;
            last = {x, y};
            x += g.width + 1;
            shelf = std::max(shelf, g.height);
            return true;
        }
    };

    int width_, height_;
    Cursor cursor_;
    std::vector<uint8_t> rgba_;
    std::unordered_map<FT_UInt, Spot> spots_;
    std::shared_ptr<Texture> texture_;
    bool dirty_ = false;
};

namespace {

// A shared page holds the glyphs of most labels of one size; a label whose glyphs would not fit
// an empty one gets a page of its own.
constexpr int kPageSize = 512;

// Every glyph rendered so far of a face at a pixel size, and the pages labels of it share.
// Pages live as long as a label uses them. Main thread only.
struct Strike {
    std::unordered_map<FT_UInt, Glyph> glyphs;
    std::vector<std::weak_ptr<GlyphPage>> pages;

    const Glyph& glyph(const Faces& faces, FT_UInt key) {
        auto it = glyphs.find(key);
        if (it == glyphs.end()) {
            FT_Face face = key & kFallbackGlyph ? faces.fallback : faces.font;
            it = glyphs.emplace(key, renderGlyph(face, key & ~kFallbackGlyph)).first;
        }
        return it->second;
    }

    std::shared_ptr<GlyphPage> pageFor(const std::vector<std::pair<FT_UInt, const Glyph*>>& wanted) {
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
        int width =
            std::max(widest + 2, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))) + 2);
        return std::make_shared<GlyphPage>(width, GlyphPage::packedHeight(width, wanted));
    }
};

Strike& strikeOf(FT_Face face, int pixels) {
    static std::map<std::pair<FT_Face, int>, Strike> strikes;
    return strikes[{face, pixels}];
}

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
TextLayout& scratch() {
    static TextLayout layout;
    return layout;
}

struct LineMetrics {
    float ascender = 0;
    float lineHeight = 0;
};

LineMetrics lineMetrics(FT_Face face) {
    const FT_Size_Metrics& m = face->size->metrics;
    return {std::ceil(static_cast<float>(m.ascender) / 64.0f),
            std::round(static_cast<float>(m.height) / 64.0f)};
}

// Between two glyphs of the label's font; a fallback glyph keeps its distance.
float kerning(FT_Face face, FT_UInt previous, FT_UInt index) {
    if (!previous || ((previous | index) & kFallbackGlyph) || !FT_HAS_KERNING(face))
        return 0;
    FT_Vector kern{};
    if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) != 0)
        return 0;
    return static_cast<float>(kern.x) / 64.0f;
}

// Lays the glyphs of t.codePoints out on lines: a line ends at '\n' and, when maxWidth is set,
// before the word that would cross it; a word wider than a whole line breaks where it crosses.
class LineBreaker {
public:
    LineBreaker(const Faces& faces, Strike& strike, float maxWidth, TextLayout& t)
        : faces_(faces), strike_(strike), maxWidth_(maxWidth), t_(t) {
        t_.inked.clear();
        t_.placed.clear();
        t_.lineWidths.clear();
    }

    void run() {
        for (char32_t cp : t_.codePoints) {
            if (cp == '\n')
                endLine();
            else
                place(cp);
        }
        endLine();
    }

    // Keeps the first `lines` lines, the last of them ending in an ellipsis within the width.
    void cutTo(int lines) {
        auto& placed = t_.placed;
        std::erase_if(placed, [lines](const Placed& p) { return p.line >= lines; });
        t_.lineWidths.resize(static_cast<size_t>(lines));
        const int last = lines - 1;
        const FT_UInt key = faces_.find(kEllipsis);
        const Glyph* dots = key ? &strike_.glyph(faces_, key) : nullptr;
        const float room = maxWidth_ > 0 ? maxWidth_ : std::numeric_limits<float>::max();
        const float dotsWidth = dots ? dots->advance : 0;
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

private:
    static constexpr char32_t kEllipsis = 0x2026;

    void addInk(FT_UInt key, const Glyph& g) {
        if (g.width > 0 &&
            std::none_of(t_.inked.begin(), t_.inked.end(), [key](auto& k) { return k.first == key; }))
            t_.inked.emplace_back(key, &g);
    }

    bool crosses(float x, const Glyph& g) const { return maxWidth_ > 0 && x + g.advance > maxWidth_; }

    void place(char32_t cp) {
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

    // The word after the last space moves down whole; the space stays behind, unmeasured.
    // Gives how far the word moved left.
    float wrapAtBreak(float x) {
        auto& placed = t_.placed;
        float shift = breakAt_ + 1 < placed.size() ? placed[breakAt_ + 1].x : x;
        t_.lineWidths.push_back(placed[breakAt_].x);
        for (size_t k = breakAt_ + 1; k < placed.size(); ++k) {
            placed[k].x -= shift;
            ++placed[k].line;
        }
        breakAt_ = SIZE_MAX;
        return shift;
    }

    void endLine() {
        t_.lineWidths.push_back(pen_);
        pen_ = 0;
        previous_ = 0;
        breakAt_ = SIZE_MAX;
    }

    const Faces& faces_;
    Strike& strike_;
    float maxWidth_;
    TextLayout& t_;
    float pen_ = 0;
    FT_UInt previous_ = 0;
    // The space at which the current line may break, as an index into placed.
    size_t breakAt_ = SIZE_MAX;
};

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
        if (vertices.size() / 4 == kMaxGlyphs) {
            log(kTag, "text of %zu glyphs cut at %zu", t.placed.size(), kMaxGlyphs);
            break;
        }
        const GlyphPage::Spot& at = *page.find(p.index);
        float offset = std::round((size.width - t.lineWidths[static_cast<size_t>(p.line)]) * alignShare);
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
    align_ = align;
    layout();
}

void Label::setMaxLines(int lines) {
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
    lines_ = static_cast<int>(text.lineWidths.size());

    const Size size{maxLineWidth_ > 0 ? maxLineWidth_ : std::ceil(widest(text.lineWidths)),
                    metrics.lineHeight * static_cast<float>(lines_)};
    setContentSize(size);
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
    VertexColor c = vertexColor(color(), opacity, texture.premultipliedAlpha());
    for (size_t i = 0; i < local_.size(); ++i) {
        Vec2 p = world.apply({local_[i].x, local_[i].y});
        world_[i] = {p.x, p.y, local_[i].u, local_[i].v, c};
    }
    renderer.submitTriangles(globalZOrder(), texture, world_, indices_);
}

} // namespace engine
