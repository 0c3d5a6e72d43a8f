#include "game/cooking/step4/Donut_Level4.h"

#include "game/app/Globals.h"

std::shared_ptr<engine::Scene> Donut_Level4::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(std::make_shared<Donut_Level4>());
    return scene;
}

Donut_Level4::Donut_Level4() : builtWithLevelNumber(LevelNumber), builtWithIndexScene(indexScene) {}
