#include "game/cooking/step2/Donut_Level2.h"

#include "game/app/Globals.h"

std::shared_ptr<engine::Scene> Donut_Level2::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(std::make_shared<Donut_Level2>());
    return scene;
}

Donut_Level2::Donut_Level2() : builtWithLevelNumber(LevelNumber), builtWithIndexScene(indexScene) {}
