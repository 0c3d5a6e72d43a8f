#pragma once

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "tests/support/GameTest.h"

#include <memory>

namespace engine {
class Layer;
class Node;
} // namespace engine

namespace testsupport {

// The fixture of the cooking steps' tests: a step entered straight through its scene factory,
// its story intro stepped through, and a finger that taps, drags and holds on the step's nodes
// through the same touch events the dispatcher gets from a real finger.
class CookingTest : public GameTest {
protected:
    using SceneFactory = std::shared_ptr<engine::Scene> (*)();

    // Runs the step's scene at the current size and returns its layer.
    template <class Step>
    Step* enterStep() {
        return dynamic_cast<Step*>(enter(&Step::createScene));
    }
    engine::Layer* enter(SceneFactory factory);
    // Steps frames until the story intro has gone by itself and the step's touch is on again.
    void closeIntro();
    // The game pop-up over the step is still there.
    bool popUpOpen() const;

    // The centre of a node's box, in world points.
    static engine::Vec2 centreOf(const engine::Node& node);

    void tapNode(const engine::Node& node);
    // Presses on the node's centre, moves in `steps` frames to `to` and lets go there.
    void dragNodeTo(const engine::Node& node, engine::Vec2 to, int steps = 10);
    void dragNodeToNode(const engine::Node& node, const engine::Node& target, int steps = 10);
    // With the finger down: moves it onto the target's centre and keeps it there, stirring a
    // point to and fro every frame, for `seconds` (moves are what a held tool reacts to).
    void holdOver(const engine::Node& target, double seconds);
    void holdAt(engine::Vec2 point, double seconds);
    void stepSeconds(double seconds) { runFor(seconds); }

    // The step's layer, as enter() found it.
    engine::Layer* layer_ = nullptr;
};

} // namespace testsupport
