#pragma once

#include "engine/core/Scene.h"
#include "game/frame/SceneFrame.h"

#include <memory>

// Cooking step 4 (decorating). So far the shared frame around an empty step: the story intro opens
// over it and the menu bar works once the intro has closed.
class Donut_Level4 : public SceneFrame {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Donut_Level4();
};
