#include "engine/render/Texture.h"

#include "engine/system/Log.h"

#include <GLES2/gl2.h>

namespace engine {
namespace {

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

Texture::Texture(Image image) : width_(image.width()), height_(image.height()), pending_(std::move(image)) {}

std::shared_ptr<Texture> Texture::createRenderable(int width, int height) {
    std::shared_ptr<Texture> t(new Texture);
    t->width_ = width;
    t->height_ = height;
    t->premultiplied_ = false;
    t->fromBottom_ = true;
    t->name_ = makeTexture(width, height, nullptr);
    return t;
}

Texture::~Texture() {
    if (name_)
        glDeleteTextures(1, &name_);
}

void Texture::replace(Image image) {
    if (image.width() != width_ || image.height() != height_ || fromBottom_) {
        log("Texture", "a %d x %d picture cannot replace a %d x %d one", image.width(), image.height(),
            width_, height_);
        return;
    }
    pending_ = std::move(image);
}

unsigned Texture::glName() const {
    if (pending_.empty())
        return name_;
    std::vector<uint8_t>& p = pending_.pixels();
    for (size_t i = 0; i < p.size(); i += 4) {
        unsigned a = p[i + 3];
        for (size_t c = 0; c < 3; ++c)
            p[i + c] = static_cast<uint8_t>((p[i + c] * a + 127) / 255);
    }
    if (name_) {
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        pending_ = Image();
        return name_;
    }
    name_ = makeTexture(width_, height_, p.data());
    if (!name_)
        log("Texture", "cannot upload a %d x %d picture", width_, height_);
    pending_ = Image();
    return name_;
}

} // namespace engine
