#include "game/cooking/step1/Donut_Level1.h"

#include "game/app/Globals.h"

std::shared_ptr<engine::Scene> Donut_Level1::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(std::make_shared<Donut_Level1>());
    return scene;
}

Donut_Level1::Donut_Level1() : builtWithLevelNumber(LevelNumber), builtWithIndexScene(indexScene) {}
