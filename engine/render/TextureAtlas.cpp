/*
 * Packs small pictures onto shared pages, each backed by one GL texture. place() reserves room
 * with allocate(), which touches no GL, and hands the page to the texture; the GL texture is made
 * or grown in glName(), which upload() and copyFrom() go through before they write. The atlas
 * holds its pages weakly, so a page lives only as long as something else, such as a texture on it,
 * holds it. Room a picture leaves is never packed again, which is why repack() moves the remaining
 * ones away.
 */
#include "engine/render/TextureAtlas.h"

#include "engine/render/GlContext.h"
#include "engine/render/GlTexture.h"
#include "engine/render/Texture.h"
#include "engine/system/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

constexpr const char* kTag = "TextureAtlas";
constexpr size_t kBytesPerTexel = 4;

// Copies a rect of `source` into the bound texture through a framebuffer the source is attached
// to; false when the GL cannot read the source.
bool copyTexels(GLuint source, int fromX, int fromY, GLuint target, int toX, int toY, int width, int height) {
    // The caller's framebuffer is bound again at the end, so a page can grow while a render target
    // is in use. The 2D texture binding is not restored.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glBindTexture(GL_TEXTURE_2D, target);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, toX, toY, fromX, fromY, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return complete;
}

// A made texture grows by kAtlasGrowthPercent at least, within the page's side.
int grown(int needed, int made) {
    if (needed <= made)
        return made;
    // Made 400, needed 420 gives 600; needed 1000 gives 1000; made 1500, needed 1600 stops at
    // 2048.
    return std::min(kAtlasPageSide, std::max(needed, made + made * kAtlasGrowthPercent / 100));
}

} // namespace

AtlasPage::~AtlasPage() {
    // After a lost context the same number may name another texture, so only a name of the current
    // context is deleted.
    if (name_ && generation_ == glContextGeneration())
        glDeleteTextures(1, &name_);
}

std::optional<AtlasRect> AtlasPage::allocate(int width, int height) {
    const int w = width + 2 * kAtlasPadding, h = height + 2 * kAtlasPadding;
    if (width <= 0 || height <= 0 || w > kAtlasPageSide || h > kAtlasPageSide)
        return std::nullopt;
    // Where its top lies lowest (the leftmost of equals): short pictures fill in beside and
    // above each other instead of leaving a row's height empty above them.
    size_t bestRun = skyline_.size();
    int bestY = 0, bestTop = kAtlasPageSide + 1;
    for (size_t i = 0; i < skyline_.size() && skyline_[i].x + w <= kAtlasPageSide; ++i) {
        int y = 0;
        // The picture rests on the highest run under its width. With runs 0..104 at height 54 and
        // the rest at 0, a box 54 wide gets y = 54 at the first run and y = 0 at x = 104, and
        // takes the second.
        for (size_t k = i; k < skyline_.size() && skyline_[k].x < skyline_[i].x + w; ++k)
            y = std::max(y, skyline_[k].y);
        if (y + h <= kAtlasPageSide && y + h < bestTop) {
            bestRun = i;
            bestY = y;
            bestTop = y + h;
        }
    }
    if (bestRun == skyline_.size())
        return std::nullopt;
    const int x = skyline_[bestRun].x;
    // The runs it covers give way to one run at its top.
    std::vector<Run> next(skyline_.begin(), skyline_.begin() + static_cast<std::ptrdiff_t>(bestRun));
    next.push_back({x, bestTop, w});
    // Runs wholly covered are dropped and the one sticking out on the right is trimmed: a box 104
    // wide on the empty page leaves {104, 0, 1944}. The runs must go on covering the whole side
    // without gaps, since the search above relies on it.
    for (size_t k = bestRun; k < skyline_.size(); ++k) {
        const Run& r = skyline_[k];
        if (r.x + r.width <= x + w)
            continue;
        const int from = std::max(r.x, x + w);
        next.push_back({from, r.y, r.x + r.width - from});
    }
    skyline_.clear();
    for (const Run& r : next)
        if (!skyline_.empty() && skyline_.back().y == r.y)
            skyline_.back().width += r.width;
        else
            skyline_.push_back(r);
    usedWidth_ = std::max(usedWidth_, x + w);
    usedHeight_ = std::max(usedHeight_, bestTop);
    AtlasRect rect{x + kAtlasPadding, bestY + kAtlasPadding, width, height};
    plan();
    return rect;
}

// Until a GL texture is made the size follows the packing exactly; afterwards it grows in steps
// from the made size. u() and v() divide by this size, so texture coordinates taken before a
// growth do not fit after it.
void AtlasPage::plan() {
    if (madeWidth_ == 0) {
        width_ = std::max(usedWidth_, 1);
        height_ = std::max(usedHeight_, 1);
        return;
    }
    if (usedWidth_ > width_ || usedHeight_ > height_) {
        width_ = grown(usedWidth_, madeWidth_);
        height_ = grown(usedHeight_, madeHeight_);
    }
}

size_t AtlasPage::bytes() const {
    return static_cast<size_t>(width_) * height_ * kBytesPerTexel;
}

unsigned AtlasPage::glName() {
    if (name_ && generation_ != glContextGeneration())
        name_ = 0;
    // allocate() may have planned a larger size since the last call; only then, or without a name,
    // is a texture made.
    if (name_ && madeWidth_ == width_ && madeHeight_ == height_)
        return name_;
    GLuint made = makeGlTexture(width_, height_, nullptr);
    if (!made) {
        log(kTag, "cannot make a %d x %d page", width_, height_);
        return name_;
    }
    // A larger page keeps what the smaller one held; without it every picture uploads again.
    if (!name_ || !copyTexels(name_, 0, 0, made, 0, 0, madeWidth_, madeHeight_))
        ++epoch_;
    // The old texture goes only after its texels were copied.
    if (name_)
        glDeleteTextures(1, &name_);
    name_ = made;
    madeWidth_ = width_;
    madeHeight_ = height_;
    generation_ = glContextGeneration();
    return name_;
}

// The glName() call in the condition also grows the texture, so that `rect` lies inside it before
// the write.
void AtlasPage::upload(const AtlasRect& rect, const Image& pixels) {
    if (pixels.width() != rect.width || pixels.height() != rect.height || !glName())
        return;
    // The picture with its edge rows and columns repeated kAtlasPadding times.
    const int w = rect.width + 2 * kAtlasPadding, h = rect.height + 2 * kAtlasPadding;
    std::vector<uint8_t> padded(static_cast<size_t>(w) * h * kBytesPerTexel);
    const uint8_t* src = pixels.pixels().data();
    for (int y = 0; y < h; ++y) {
        // For a picture 10 rows high, y = 0, 1 and 2 all read row 0, and y = 11, 12 and 13 all
        // read row 9.
        const int sy = std::clamp(y - kAtlasPadding, 0, rect.height - 1);
        const uint8_t* row = src + static_cast<size_t>(sy) * rect.width * kBytesPerTexel;
        uint8_t* out = padded.data() + static_cast<size_t>(y) * w * kBytesPerTexel;
        for (int x = 0; x < kAtlasPadding; ++x) {
            std::memcpy(out + x * kBytesPerTexel, row, kBytesPerTexel);
            std::memcpy(out + (kAtlasPadding + rect.width + x) * kBytesPerTexel,
                        row + (rect.width - 1) * kBytesPerTexel, kBytesPerTexel);
        }
        std::memcpy(out + kAtlasPadding * kBytesPerTexel, row,
                    static_cast<size_t>(rect.width) * kBytesPerTexel);
    }
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x - kAtlasPadding, rect.y - kAtlasPadding, w, h, GL_RGBA,
                    GL_UNSIGNED_BYTE, padded.data());
}

// packedTexels_ is never lowered, so it exceeds heldTexels_ once a picture has left; repack()
// picks its pages by that. The list holds bare pointers, so a texture must be detached before it
// dies, and with the rect it was attached with.
void AtlasPage::attach(Texture* texture, const AtlasRect& rect) {
    regions_.push_back(texture);
    const size_t texels = static_cast<size_t>(rect.width) * rect.height;
    heldTexels_ += texels;
    packedTexels_ += texels;
}

void AtlasPage::detach(Texture* texture, const AtlasRect& rect) {
    std::erase(regions_, texture);
    heldTexels_ -= static_cast<size_t>(rect.width) * rect.height;
}

bool AtlasPage::copyFrom(AtlasPage& other, const AtlasRect& from, const AtlasRect& to) {
    // The other page's name is tested, not made through glName(): a page made just now would have
    // nothing to copy.
    if (!other.name_ || other.generation_ != glContextGeneration() || !glName())
        return false;
    return copyTexels(other.name_, from.x - kAtlasPadding, from.y - kAtlasPadding, name_,
                      to.x - kAtlasPadding, to.y - kAtlasPadding, from.width + 2 * kAtlasPadding,
                      from.height + 2 * kAtlasPadding);
}

bool TextureAtlas::place(Texture& texture) {
    if (texture.width() > kMaxAtlasPictureSide || texture.height() > kMaxAtlasPictureSide || texture.empty())
        return false;
    std::shared_ptr<AtlasPage> page = openPage();
    std::optional<AtlasRect> rect = page->allocate(texture.width(), texture.height());
    // A sealed page is left to its textures and the second try gets an empty one, where even the
    // largest picture fits: 512 + 4 = 516 texels a side.
    if (!rect) {
        seal();
        page = openPage();
        rect = page->allocate(texture.width(), texture.height());
    }
    if (!rect)
        return false;
    texture.moveToPage(std::move(page), *rect);
    return true;
}

void TextureAtlas::seal() {
    open_.reset();
}

std::shared_ptr<AtlasPage> TextureAtlas::openPage() {
    // The open page expires once nothing holds it, and then a new one starts here. The returned
    // pointer keeps a new page alive until a texture takes it.
    if (auto page = open_.lock())
        return page;
    prune();
    auto page = std::make_shared<AtlasPage>();
    pages_.push_back(page);
    open_ = page;
    return page;
}

void TextureAtlas::repack() {
    prune();
    const std::shared_ptr<AtlasPage> open = open_.lock();
    // Both loops walk copies, because place() can add and prune pages, and moving a picture
    // changes the region list. If the open page fills up on the way, the pages opened after it are
    // not in the copy, so nothing moved there is moved again.
    for (const std::weak_ptr<AtlasPage>& weak : std::vector(pages_)) {
        std::shared_ptr<AtlasPage> page = weak.lock();
        if (!page || page == open || page->heldTexels() == page->packedTexels())
            continue;
        // Each survivor keeps the old page alive until it has moved, so the copy can read it.
        for (Texture* texture : std::vector(page->regions()))
            if (!place(*texture))
                log(kTag, "no room to move a %d x %d picture", texture->width(), texture->height());
    }
    prune();
}

void TextureAtlas::prune() {
    // Only the list entry goes here; the page itself has already died with its last owner.
    std::erase_if(pages_, [](const std::weak_ptr<AtlasPage>& page) { return page.expired(); });
}

size_t TextureAtlas::pageCount() const {
    return static_cast<size_t>(
        std::count_if(pages_.begin(), pages_.end(), [](const auto& page) { return !page.expired(); }));
}

size_t TextureAtlas::bytes() const {
    size_t total = 0;
    for (const auto& weak : pages_)
        if (auto page = weak.lock())
            total += page->bytes();
    return total;
}

} // namespace engine
