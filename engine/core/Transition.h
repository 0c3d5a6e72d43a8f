#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

namespace engine {

// A fade between two scenes: the colour covers the old scene in the first half and uncovers
// the new one in the second. Both scenes run during the fade, as the new one has entered.
class FadeTransition : public Scene {
public:
    FadeTransition(std::shared_ptr<Scene> from, std::shared_ptr<Scene> to, double duration, Color3B color);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) override;
    void advance(double dt);
    bool finished() const { return elapsed_ >= duration_; }
    std::shared_ptr<Scene> incoming() const { return to_; }
    Scene* shown() const;

private:
    std::shared_ptr<Scene> from_, to_;
    double duration_;
    double elapsed_ = 0;
    LayerColor* cover_;
};

} // namespace engine
