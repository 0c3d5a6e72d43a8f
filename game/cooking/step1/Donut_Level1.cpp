#include "game/cooking/step1/Donut_Level1.h"

#include "engine/actions/Actions.h"

using namespace engine;

std::shared_ptr<Scene> Donut_Level1::createScene() {
    return makeStepScene<Donut_Level1>();
}

Donut_Level1::Donut_Level1() : SceneFrame(1) {}

void Donut_Level1::onPopUpClosed() {
    // Only the story intro starts the tools; any later pop-up just gives touch back.
    if (isStarted)
        return;
    isStarted = true;
    run(this, sequence(call([this] { ToolEntry(); })));
}
