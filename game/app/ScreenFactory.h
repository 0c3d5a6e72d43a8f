#pragma once

#include "engine/core/Scene.h"

#include <memory>

// One layer of a screen or pop-up, built by its own init(). The class keeps init() private and
// befriends makeLayer of itself, so that no half-built layer is handed out.
template <class T>
std::shared_ptr<T> makeLayer() {
    auto layer = std::make_shared<T>();
    layer->init();
    return layer;
}

// A screen's scene: one scene holding the layer that the screen's create() builds.
template <class Screen>
std::shared_ptr<engine::Scene> makeScreenScene() {
    auto scene = engine::Scene::create();
    scene->addChild(Screen::create());
    return scene;
}
