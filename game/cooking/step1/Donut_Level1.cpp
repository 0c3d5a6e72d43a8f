#include "game/cooking/step1/Donut_Level1.h"

std::shared_ptr<engine::Scene> Donut_Level1::createScene() {
    return makeStepScene<Donut_Level1>();
}

Donut_Level1::Donut_Level1() : SceneFrame(1) {}
