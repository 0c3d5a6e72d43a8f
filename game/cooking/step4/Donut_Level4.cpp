#include "game/cooking/step4/Donut_Level4.h"

std::shared_ptr<engine::Scene> Donut_Level4::createScene() {
    return makeStepScene<Donut_Level4>();
}

Donut_Level4::Donut_Level4() : SceneFrame(4) {}
