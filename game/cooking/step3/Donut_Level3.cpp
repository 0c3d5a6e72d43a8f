#include "game/cooking/step3/Donut_Level3.h"

#include "game/app/Globals.h"

std::shared_ptr<engine::Scene> Donut_Level3::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(std::make_shared<Donut_Level3>());
    return scene;
}

Donut_Level3::Donut_Level3() : builtWithLevelNumber(LevelNumber), builtWithIndexScene(indexScene) {}
