#include "game/cooking/step3/Donut_Level3.h"

std::shared_ptr<engine::Scene> Donut_Level3::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<Donut_Level3>();
    scene->addChild(layer);
    layer->init();
    return scene;
}

Donut_Level3::Donut_Level3() : SceneFrame(3) {}

void Donut_Level3::init() {
    setUpFrame();
    addMenuItem();
    SoundChecking();
    Next_Wait(2);
    startFrame();
}
