/*
 * Draws a rectangle of a texture as one quad, cut down to the part that can show. Setting a
 * texture selects the whole picture, and setTextureRect then narrows it and resizes the node to
 * match. For drawing, shownPart works out the visible part as fractions of the content, and
 * inContent and textureCoordinate turn those fractions into corners and texture coordinates. All
 * three must agree on the flips and on y running upwards.
 */
#include "engine/nodes/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Vertex.h"

#include <algorithm>
#include <tuple>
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
    // Resets the rect, so a narrower one has to be set after the texture. Without a texture the
    // size is zero and nothing is drawn.
    setTextureRect({0, 0, texture_ ? texture_->size().width : 0, texture_ ? texture_->size().height : 0});
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

BlendFunc Sprite::blendFunc() const {
    // A blend that was set explicitly wins over the one chosen from the texture's alpha.
    if (blend_)
        return *blend_;
    return !texture_ || texture_->premultipliedAlpha() ? kBlendPremultiplied : kBlendStraight;
}

void Sprite::draw(Renderer& renderer, const Affine& world, float opacity) {
    // A quad exists only when shownPart found a texture, so texture_ can be dereferenced here.
    if (const std::optional<Quad> q = quad(world, opacity))
        renderer.submitQuad(globalZOrder(), *texture_, *q, blendFunc(), mask_);
}

std::optional<Quad> Sprite::quad(const Affine& world, float opacity) const {
    const Rect part = shownPart();
    if (part.empty())
        return std::nullopt;
    return Quad::make(world, inContent(part), textureCoordinate({part.minX(), part.minY()}),
                      textureCoordinate({part.maxX(), part.maxY()}),
                      vertexColor(color(), opacity, texture_->premultipliedAlpha()));
}

Rect Sprite::shownArea() const {
    return inContent(shownPart());
}

Rect Sprite::shownPart() const {
    if (!texture_ || texture_->empty() || rect_.empty())
        return {};
    const Rect all{0, 0, 1, 1};
    // Trimming is skipped unless both conditions hold, because clear texels left out of the quad
    // must not change the result.
    if (!texture_->premultipliedAlpha() || !keepsDestinationUnderNothing(blendFunc()))
        return all;
    const TexelBox box = texture_->visibleBox();
    if (box.x == 0 && box.y == 0 && box.width == texture_->width() && box.height == texture_->height())
        return all;
    // Linear filtering reads half a texel beyond the box; one texel more keeps every pixel that
    // reads a visible texel.
    const float left = std::max(rect_.minX(), static_cast<float>(box.x - kFilterReach));
    const float right = std::min(rect_.maxX(), static_cast<float>(box.x + box.width + kFilterReach));
    const float top = std::max(rect_.minY(), static_cast<float>(box.y - kFilterReach));
    const float bottom = std::min(rect_.maxY(), static_cast<float>(box.y + box.height + kFilterReach));
    // An empty box needs its own test, since the added margin would give it an area. If box and
    // rect do not meet, say 80 to 120 against 0 to 50, left is 80 and right is 50.
    if (box.empty() || left >= right || top >= bottom)
        return {};
    // As fractions of the rect: x from its left, y from its top.
    float x0 = (left - rect_.minX()) / rect_.size.width, x1 = (right - rect_.minX()) / rect_.size.width;
    float y0 = (top - rect_.minY()) / rect_.size.height, y1 = (bottom - rect_.minY()) / rect_.size.height;
    if (flipX_)
        std::tie(x0, x1) = std::pair(1 - x1, 1 - x0);
    // The content's y runs upwards, the rect's downwards, unless flipped.
    if (!flipY_)
        std::tie(y0, y1) = std::pair(1 - y1, 1 - y0);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Sprite::inContent(const Rect& part) const {
    const Size s = contentSize();
    return {part.minX() * s.width, part.minY() * s.height, part.size.width * s.width,
            part.size.height * s.height};
}

Vec2 Sprite::textureCoordinate(Vec2 at) const {
    const float tx = flipX_ ? 1 - at.x : at.x;
    // Undoes the flips of shownPart. Unflipped, a y of 0 is the content's bottom and gives ty = 1,
    // the rect's lower edge.
    const float ty = flipY_ ? at.y : 1 - at.y;
    // The rect counts from the picture's top; a picture's v does too, a drawn texture's counts
    // from the bottom.
    float u = (rect_.minX() + tx * rect_.size.width) / static_cast<float>(texture_->width());
    float v = (rect_.minY() + ty * rect_.size.height) / static_cast<float>(texture_->height());
    if (texture_->rowsFromBottom())
        v = 1 - v;
    return {u, v};
}

} // namespace engine
