/*
 * Draws the filled share of a picture as a single quad. visibleFraction turns percentage, midpoint
 * and change rate into a rectangle in fractions of the picture, and draw uses that one rectangle
 * twice, scaled to the content size for the corners and as texture coordinates, so the two cuts
 * agree.
 */
#include "engine/nodes/ProgressBar.h"

#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Vertex.h"

namespace engine {

std::shared_ptr<ProgressBar> ProgressBar::create(const std::string& file) {
    return create(TextureCache::get().addImage(file));
}

std::shared_ptr<ProgressBar> ProgressBar::create(std::shared_ptr<Texture> texture) {
    return std::make_shared<ProgressBar>(std::move(texture));
}

ProgressBar::ProgressBar(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {
    setAnchorPoint({0.5f, 0.5f});
    if (texture_)
        setContentSize(texture_->size());
}

Rect ProgressBar::visibleFraction() const {
    float done = percentage_ / 100.0f;
    // The hidden part is shared out around mid: with mid 0.5, rate 1 and 40 percent, length is 0.4
    // and from 0.3, so 0.3 to 0.7 shows. The setters' clamping keeps this within 0 to 1.
    auto span = [done](float mid, float rate, float& from, float& length) {
        length = 1 - rate + rate * done;
        from = mid * (1 - length);
    };
    Rect r;
    span(midpoint_.x, rate_.x, r.origin.x, r.size.width);
    span(midpoint_.y, rate_.y, r.origin.y, r.size.height);
    return r;
}

void ProgressBar::draw(Renderer& renderer, const Affine& world, float opacity) {
    Rect f = visibleFraction();
    if (!texture_ || f.empty())
        return;
    Size s = contentSize();
    Rect rect{f.minX() * s.width, f.minY() * s.height, f.size.width * s.width, f.size.height * s.height};
    // A picture's rows run from the top, so its v grows downwards; a drawn texture's grows upwards.
    bool up = texture_->rowsFromBottom();
    // The bar's lower edge, fraction 0, takes v = 1 in a picture.
    Vec2 uv0{f.minX(), up ? f.minY() : 1 - f.minY()};
    Vec2 uv1{f.maxX(), up ? f.maxY() : 1 - f.maxY()};
    bool premultiplied = texture_->premultipliedAlpha();
    Quad quad = Quad::make(world, rect, uv0, uv1, vertexColor(color(), opacity, premultiplied));
    renderer.submitQuad(globalZOrder(), *texture_, quad,
                        premultiplied ? kBlendPremultiplied : kBlendStraight);
}

} // namespace engine
