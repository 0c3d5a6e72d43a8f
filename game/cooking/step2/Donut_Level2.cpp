#include "game/cooking/step2/Donut_Level2.h"

std::shared_ptr<engine::Scene> Donut_Level2::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<Donut_Level2>();
    scene->addChild(layer);
    layer->init();
    return scene;
}

Donut_Level2::Donut_Level2() : SceneFrame(2) {}

void Donut_Level2::init() {
    setUpFrame();
    addMenuItem();
    SoundChecking();
    Next_Wait(2);
    startFrame();
}
