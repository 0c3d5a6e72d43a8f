#include "game/cooking/step3/Donut_Level3.h"

std::shared_ptr<engine::Scene> Donut_Level3::createScene() {
    return makeStepScene<Donut_Level3>();
}

Donut_Level3::Donut_Level3() : SceneFrame(3) {}
