#include "engine/nodes/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Vertex.h"

#include <utility>

namespace engine {

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
    return std::make_shared<Sprite>(TextureCache::get().addImage(file));
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
    return std::make_shared<Sprite>(std::move(texture));
}

Sprite::Sprite(std::shared_ptr<Texture> texture) {
    setAnchorPoint({0.5f, 0.5f});
    setTexture(std::move(texture));
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::get().addImage(file));
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    setTextureRect({0, 0, texture_ ? texture_->size().width : 0, texture_ ? texture_->size().height : 0});
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

BlendFunc Sprite::blendFunc() const {
    if (blend_)
        return *blend_;
    return !texture_ || texture_->premultipliedAlpha() ? kBlendPremultiplied : kBlendStraight;
}

void Sprite::draw(Renderer& renderer, const Affine& world, float opacity) {
    if (!texture_ || texture_->empty() || rect_.size.width <= 0 || rect_.size.height <= 0)
        return;
    const float w = static_cast<float>(texture_->width());
    const float h = static_cast<float>(texture_->height());
    float left = rect_.minX() / w, right = rect_.maxX() / w;
    // The rect counts from the picture's top; a picture's v does too, a drawn texture's counts
    // from the bottom.
    float top = rect_.minY() / h, bottom = rect_.maxY() / h;
    if (texture_->rowsFromBottom())
        top = 1 - top, bottom = 1 - bottom;
    if (flipX_)
        std::swap(left, right);
    if (flipY_)
        std::swap(top, bottom);
    Quad quad = Quad::make(world, {0, 0, contentSize().width, contentSize().height}, {left, bottom},
                           {right, top}, vertexColor(color(), opacity, texture_->premultipliedAlpha()));
    renderer.submitQuad(globalZOrder(), *texture_, quad, blendFunc(), mask_);
}

} // namespace engine
