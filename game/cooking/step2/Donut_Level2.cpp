#include "game/cooking/step2/Donut_Level2.h"

std::shared_ptr<engine::Scene> Donut_Level2::createScene() {
    return makeStepScene<Donut_Level2>();
}

Donut_Level2::Donut_Level2() : SceneFrame(2) {}
