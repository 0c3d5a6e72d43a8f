#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

#include <memory>

// Cooking step 1. For now the empty layer its scene holds; the step's own work fills it.
class Donut_Level1 : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Donut_Level1();

    // The shared state as the step found it when it was built.
    const int builtWithLevelNumber;
    const int builtWithIndexScene;
};
