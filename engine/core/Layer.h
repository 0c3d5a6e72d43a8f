#pragma once

#include "engine/core/Node.h"

namespace engine {

// A full-screen node that a screen or pop-up derives from.
class Layer : public Node {
public:
    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }
    Layer();
};

// A layer filled with one colour (the pop-ups' dimmer, the fade's black).
class LayerColor : public Layer {
public:
    static std::shared_ptr<LayerColor> create(Color3B color, int opacity);
    static std::shared_ptr<LayerColor> create(Color3B color, int opacity, Size size);
    void draw(Renderer& renderer, const Affine& world, float opacity) override;

    // How a filled rectangle is drawn; the render module installs it.
    using FillFunction = void (*)(Renderer&, const Node&, const Affine& world, float opacity);
    static void setFillFunction(FillFunction f);
};

} // namespace engine
