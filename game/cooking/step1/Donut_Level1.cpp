#include "game/cooking/step1/Donut_Level1.h"

std::shared_ptr<engine::Scene> Donut_Level1::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<Donut_Level1>();
    scene->addChild(layer);
    layer->init();
    return scene;
}

Donut_Level1::Donut_Level1() : SceneFrame(1) {}

void Donut_Level1::init() {
    setUpFrame();
    addMenuItem();
    SoundChecking();
    TouchStatus(false);
    Next_Wait(2);
    startFrame();
}
