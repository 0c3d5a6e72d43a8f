#include "game/cooking/step4/Donut_Level4.h"

std::shared_ptr<engine::Scene> Donut_Level4::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<Donut_Level4>();
    scene->addChild(layer);
    layer->init();
    return scene;
}

Donut_Level4::Donut_Level4() : SceneFrame(4) {}

void Donut_Level4::init() {
    setUpFrame();
    addMenuItem();
    SoundChecking();
    Next_Wait(11);
    startFrame();
}
