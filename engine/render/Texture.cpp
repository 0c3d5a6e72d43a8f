/*
 * Holds one picture and brings it to GL when its name is first asked for, either as a texture of
 * its own or as a region of a shared atlas page. Pixels wait in pending_, given at once or fetched
 * by settle() from a decode; after upload they are dropped if source_ can make them again, and
 * otherwise stay in kept_. The context generation and the page epoch tell whether the uploaded
 * copy still exists, and a lost one is rebuilt on the next glName().
 */
#include "engine/render/Texture.h"

#include "engine/render/GlContext.h"
#include "engine/render/GlTexture.h"
#include "engine/render/PictureHeader.h"
#include "engine/system/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace engine {
namespace {

constexpr const char* kTag = "Texture";
constexpr size_t kBytesPerPixel = 4;

// Counts pictures outside atlas pages from their creation, uploaded or not. The constructors and
// createRenderable add; moveToPage or the destructor takes the same amount off once.
size_t bytesOfLoneTextures = 0;

size_t bytesOf(int width, int height) {
    return static_cast<size_t>(width) * height * kBytesPerPixel;
}

} // namespace

// Members are initialised in the order of their declaration, so pending_ has to be declared after
// those that read the image, which it moves away.
Texture::Texture(Image image, Source source)
    : width_(image.width()), height_(image.height()), opaque_(image.opaque()), visible_(image.visibleBox()),
      rows_(image.visibleRows()), pending_(std::move(image)), source_(std::move(source)) {
    bytesOfLoneTextures += bytesOf(width_, height_);
}

Texture::Texture(int width, int height, std::shared_ptr<PendingPicture> decoding, Source source)
    : width_(width), height_(height), decoding_(std::move(decoding)), source_(std::move(source)) {
    bytesOfLoneTextures += bytesOf(width_, height_);
}

// Runs at first need and from const getters. The decode is let go after its result is taken, so
// later calls return at once.
void Texture::settle() const {
    if (!decoding_)
        return;
    std::string error;
    Image image = decoding_->take(error);
    decoding_.reset();
    // The size was promised before decoding, and layouts may rely on it, so a picture of another
    // size is dropped and the texture marked broken.
    if (image.width() != width_ || image.height() != height_) {
        if (error.empty())
            log(kTag, "the %d x %d picture decoded as %d x %d", width_, height_, image.width(),
                image.height());
        else
            log(kTag, "%s", error.c_str());
        broken_ = true;
        return;
    }
    opaque_ = image.opaque();
    visible_ = image.visibleBox();
    rows_ = image.visibleRows();
    pending_ = std::move(image);
}

bool Texture::opaque() const {
    settle();
    return opaque_;
}

bool Texture::broken() const {
    settle();
    return broken_;
}

std::shared_ptr<Texture> Texture::snapshotOf(const std::string& path, size_t maxBytes) {
    std::optional<std::vector<uint8_t>> read = readPictureFile(path);
    if (!read) {
        log(kTag, "picture %s not found", path.c_str());
        return nullptr;
    }
    // The decode and the source share these bytes, so a picture made again after a lost context
    // matches the first even if the file has changed since.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*read));
    auto size = usableSize(pictureSize(*bytes), path, maxBytes);
    if (!size)
        return nullptr;
    return std::make_shared<Texture>(
        static_cast<int>(size->width), static_cast<int>(size->height),
        PictureLoader::get().load(bytes, path, maxBytes),
        [bytes, path, maxBytes] { return Image::fromBytes(*bytes, path, maxBytes); });
}

TexelBox Texture::visibleBox() const {
    settle();
    return visible_;
}

// Clips the box to the visible part: x 10 to 30 against 25 to 75 leaves 25 to 30. Without row data
// any overlap counts, so true means only that something may show.
bool Texture::mayShow(const TexelBox& box) const {
    settle();
    const int x0 = std::max(box.x, visible_.x), x1 = std::min(box.x + box.width, visible_.x + visible_.width);
    const int y0 = std::max(box.y, visible_.y),
              y1 = std::min(box.y + box.height, visible_.y + visible_.height);
    if (x0 >= x1 || y0 >= y1)
        return false;
    return !rows_ || rows_->shows({x0, y0, x1 - x0, y1 - y0});
}

const std::shared_ptr<const VisibleRows>& Texture::visibleRows() const {
    settle();
    return rows_;
}

std::shared_ptr<Texture> Texture::createRenderable(int width, int height) {
    std::shared_ptr<Texture> t(new Texture);
    t->width_ = width;
    t->height_ = height;
    t->premultiplied_ = false;
    t->fromBottom_ = true;
    // What will be drawn into it is unknown, so all of it counts as visible.
    t->visible_ = {0, 0, width, height};
    t->name_ = makeGlTexture(width, height, nullptr);
    t->generation_ = glContextGeneration();
    bytesOfLoneTextures += bytesOf(width, height);
    return t;
}

Texture::~Texture() {
    // The page owns the GL texture, and moveToPage already took the bytes off the count.
    if (page_) {
        page_->detach(this, region_);
        return;
    }
    bytesOfLoneTextures -= bytesOf(width_, height_);
    // After a context loss the old number may belong to another texture, so it must not be
    // deleted.
    if (name_ && generation_ == glContextGeneration())
        glDeleteTextures(1, &name_);
}

void Texture::replace(Image image) {
    // The new pixels are written over the old texture or page region, which fits only the same
    // size.
    if (image.width() != width_ || image.height() != height_ || fromBottom_) {
        log(kTag, "a %d x %d picture cannot replace a %d x %d one", image.width(), image.height(), width_,
            height_);
        return;
    }
    // A decode still under way would bring the older picture.
    decoding_.reset();
    opaque_ = image.opaque();
    // Counted as all of it: a page of glyphs is replaced as it grows, and a search of its empty
    // part each time would cost more than what it saves.
    visible_ = {0, 0, width_, height_};
    rows_.reset();
    alpha_ = {};
    alphaTaken_ = false;
    // Nothing is uploaded here; a filled pending_ makes the next glName() write it.
    pending_ = std::move(image);
}

const AlphaPicture& Texture::alphaPicture() const {
    if (alphaTaken_ || fromBottom_ || empty())
        return alpha_;
    // Set before trying, so a source that fails is not run again on each call.
    alphaTaken_ = true;
    settle();
    // The newest pixels come first. Those in kept_ are premultiplied, which leaves alpha
    // unchanged.
    if (!pending_.empty()) {
        alpha_ = AlphaPicture::of(pending_);
    } else if (!kept_.empty()) {
        alpha_ = AlphaPicture::of(kept_);
    } else if (source_) {
        Image again = source_();
        if (again.width() == width_ && again.height() == height_)
            alpha_ = AlphaPicture::of(again);
    }
    return alpha_;
}

bool Texture::uploaded() const {
    if (page_)
        return page_->name_ != 0 && page_->generation_ == glContextGeneration() &&
               pageEpoch_ == page_->epoch();
    return name_ != 0 && generation_ == glContextGeneration();
}

size_t Texture::pendingUploadBytes() const {
    if (fromBottom_ || empty() || broken_)
        return 0;
    // A decode still under way counts in full, without settling it.
    if (decoding_ || !pending_.empty() || (page_ && !uploaded()))
        return bytesOf(width_, height_);
    // A lost context: made again from its source or the copy it kept.
    const bool lost = name_ && generation_ != glContextGeneration();
    return lost && (source_ || !kept_.empty()) ? bytesOf(width_, height_) : 0;
}

size_t Texture::bytesAlone() {
    return bytesOfLoneTextures;
}

// Rewrites 0 to 1 picture coordinates in place, so call it once per vertex: with a region at x 64,
// 32 wide, u 0.5 becomes texel 80 of the page.
void Texture::mapToSheet(std::span<Vertex> vertices) const {
    if (!page_)
        return;
    const auto x = static_cast<float>(region_.x), y = static_cast<float>(region_.y);
    const auto w = static_cast<float>(region_.width), h = static_cast<float>(region_.height);
    for (Vertex& v : vertices) {
        v.u = page_->u(x + v.u * w);
        v.v = page_->v(y + v.v * h);
    }
}

void Texture::moveToPage(std::shared_ptr<AtlasPage> page, const AtlasRect& rect) {
    bool copied = false;
    if (page_) {
        // Copied before the old region is given up, and only if the old page holds this picture.
        copied = pageEpoch_ == page_->epoch() && page->copyFrom(*page_, region_, rect);
        page_->detach(this, region_);
    } else {
        bytesOfLoneTextures -= bytesOf(width_, height_);
    }
    page_ = std::move(page);
    region_ = rect;
    page_->attach(this, rect);
    // Epoch 0 marks the region as not yet written, so regionName() fills it at the next use.
    pageEpoch_ = copied ? page_->epoch() : 0;
}

unsigned Texture::regionName() const {
    settle();
    const unsigned name = page_->glName();
    // Current only if the page still has this epoch and no newer picture waits.
    if (!name || (pageEpoch_ == page_->epoch() && pending_.empty()))
        return name;
    // The page has no copy of this picture yet (first use, a new or lost page): write it there.
    Image again;
    Image* pixels = &pending_;
    if (pending_.empty()) {
        if (source_) {
            again = source_();
            if (again.width() != width_ || again.height() != height_) {
                log(kTag, "the %d x %d picture could not be made again (%d x %d)", width_, height_,
                    again.width(), again.height());
                again = Image();
            }
            pixels = &again;
        } else {
            pixels = &kept_;
        }
    }
    // A picture whose pixels never came shows nothing where it lies, whatever the page held there.
    if (pixels->empty()) {
        again = Image(width_, height_, std::vector<uint8_t>(bytesOf(width_, height_), 0));
        pixels = &again;
    }
    // Kept pixels were premultiplied before they were stored; doing it twice would darken
    // translucent ones.
    if (pixels != &kept_)
        pixels->premultiply();
    page_->upload(region_, *pixels);
    pageEpoch_ = page_->epoch();
    if (!pending_.empty()) {
        // Without a source this copy is the only way to restore the picture.
        if (!source_)
            kept_ = std::move(pending_);
        pending_ = Image();
    }
    return name;
}

void Texture::restore() const {
    // The old name died with its context, so it is dropped without a delete.
    name_ = 0;
    generation_ = glContextGeneration();
    if (fromBottom_) {
        name_ = makeGlTexture(width_, height_, nullptr);
        return;
    }
    // A replaced picture not yet uploaded is the newest one anyway.
    if (!pending_.empty())
        return;
    if (!source_) {
        // Kept pixels are already premultiplied and go straight to GL.
        if (!kept_.empty())
            name_ = makeGlTexture(width_, height_, kept_.pixels().data());
        return;
    }
    Image again = source_();
    if (again.width() != width_ || again.height() != height_) {
        log(kTag, "the %d x %d picture could not be made again (%d x %d)", width_, height_, again.width(),
            again.height());
        return;
    }
    // Left for glName() to premultiply and upload, as with a new picture.
    pending_ = std::move(again);
}

unsigned Texture::glName() const {
    if (page_)
        return regionName();
    settle();
    if (name_ && generation_ != glContextGeneration())
        restore();
    if (pending_.empty())
        return name_;
    pending_.premultiply();
    // An existing texture has the same size, as replace() insists, so its pixels are overwritten
    // and its name stays valid.
    if (name_) {
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                        pending_.pixels().data());
    } else {
        name_ = makeGlTexture(width_, height_, pending_.pixels().data());
        generation_ = glContextGeneration();
        if (!name_)
            log(kTag, "cannot upload a %d x %d picture", width_, height_);
    }
    if (!source_)
        kept_ = std::move(pending_);
    pending_ = Image();
    return name_;
}

} // namespace engine
