/*
 * Scenes and layers take the director's visible size once, in their constructors. A colour layer
 * has no drawing code of its own: draw() passes it to the function installed through
 * setFillFunction().
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"

namespace engine {
namespace {
// One pointer shared by the whole program, not one per layer; while it is null, draw() does
// nothing.
LayerColor::FillFunction fill = nullptr;
}

Scene::Scene() {
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::get().visibleSize());
}

Layer::Layer() {
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::get().visibleSize());
}

std::shared_ptr<LayerColor> LayerColor::create(Color3B color, int opacity) {
    return create(color, opacity, Director::get().visibleSize());
}

std::shared_ptr<LayerColor> LayerColor::create(Color3B color, int opacity, Size size) {
    auto layer = std::make_shared<LayerColor>();
    layer->setColor(color);
    layer->setOpacity(opacity);
    layer->setContentSize(size);
    return layer;
}

void LayerColor::draw(Renderer& renderer, const Affine& world, float opacity) {
    if (fill)
        fill(renderer, *this, world, opacity);
}

void LayerColor::setFillFunction(FillFunction f) {
    fill = f;
}

} // namespace engine
