#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

#include <memory>
#include <vector>

namespace engine {
class Label;
class Sprite;
} // namespace engine

namespace platform {

// The engine's features on one screen, for a look at the engine without the game (--demo): a
// spinning, pulsing donut, stars circling it in one batch, a title label, a loading bar that
// fills and starts again, and a sparkle burst on the donut and wherever the player taps. A drag
// pulls the nearest star along; the back key ends the program. Taps, drags and the back key are
// logged under "demo" so that scripted runs can be checked.
class DemoScene : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    static std::shared_ptr<DemoScene> create();

private:
    struct Star {
        engine::Sprite* sprite = nullptr;
        // False while the player holds it and while it flies back.
        bool orbiting = true;
    };

    void build();
    void addTouch();
    void burst(engine::Vec2 at);
    engine::Vec2 orbitPosition(size_t star, double time) const;
    void orbit(float dt);

    float scaleMin_ = 1;
    engine::Vec2 centre_;
    float radius_ = 0;
    double orbitTime_ = 0;
    engine::Sprite* donut_ = nullptr;
    engine::Label* hint_ = nullptr;
    std::vector<Star> stars_;
    // Index into stars_ of the star under the finger, or -1.
    int dragged_ = -1;
    int taps_ = 0;
};

} // namespace platform
