#include "engine/render/Texture.h"

#include "engine/render/GlContext.h"
#include "engine/system/Log.h"

#include <GLES2/gl2.h>

namespace engine {
namespace {

constexpr const char* kTag = "Texture";

GLuint makeTexture(int width, int height, const void* rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Picture rows are packed: a 3-pixel-wide RGBA row is 12 bytes, no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return name;
}

} // namespace

Texture::Texture(Image image, Source source)
    : width_(image.width()), height_(image.height()), opaque_(image.opaque()), pending_(std::move(image)),
      source_(std::move(source)) {}

Texture::Texture(int width, int height, std::shared_ptr<PendingPicture> decoding, Source source)
    : width_(width), height_(height), decoding_(std::move(decoding)), source_(std::move(source)) {}

void Texture::settle() const {
    if (!decoding_)
        return;
    std::string error;
    Image image = decoding_->take(error);
    decoding_.reset();
    if (image.width() != width_ || image.height() != height_) {
        if (error.empty())
            log(kTag, "the %d x %d picture decoded as %d x %d", width_, height_, image.width(),
                image.height());
        else
            log(kTag, "%s", error.c_str());
        return;
    }
    opaque_ = image.opaque();
    pending_ = std::move(image);
}

bool Texture::opaque() const {
    settle();
    return opaque_;
}

std::shared_ptr<Texture> Texture::createRenderable(int width, int height) {
    std::shared_ptr<Texture> t(new Texture);
    t->width_ = width;
    t->height_ = height;
    t->premultiplied_ = false;
    t->fromBottom_ = true;
    t->name_ = makeTexture(width, height, nullptr);
    t->generation_ = glContextGeneration();
    return t;
}

Texture::~Texture() {
    if (name_ && generation_ == glContextGeneration())
        glDeleteTextures(1, &name_);
}

void Texture::replace(Image image) {
    if (image.width() != width_ || image.height() != height_ || fromBottom_) {
        log(kTag, "a %d x %d picture cannot replace a %d x %d one", image.width(), image.height(), width_,
            height_);
        return;
    }
    // A decode still under way would bring the older picture.
    decoding_.reset();
    opaque_ = image.opaque();
    pending_ = std::move(image);
}

bool Texture::uploaded() const {
    return name_ != 0 && generation_ == glContextGeneration();
}

void Texture::restore() const {
    name_ = 0;
    generation_ = glContextGeneration();
    if (fromBottom_) {
        name_ = makeTexture(width_, height_, nullptr);
        return;
    }
    // A replaced picture not yet uploaded is the newest one anyway.
    if (!pending_.empty())
        return;
    if (!source_) {
        if (!kept_.empty())
            name_ = makeTexture(width_, height_, kept_.pixels().data());
        return;
    }
    Image again = source_();
    if (again.width() != width_ || again.height() != height_) {
        log(kTag, "the %d x %d picture could not be made again (%d x %d)", width_, height_, again.width(),
            again.height());
        return;
    }
    pending_ = std::move(again);
}

unsigned Texture::glName() const {
    settle();
    if (name_ && generation_ != glContextGeneration())
        restore();
    if (pending_.empty())
        return name_;
    pending_.premultiply();
    if (name_) {
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                        pending_.pixels().data());
    } else {
        name_ = makeTexture(width_, height_, pending_.pixels().data());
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
