#pragma once

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ParticleSystem.h"
#include "tests/support/GameTest.h"

#include <memory>
#include <string>

class SceneFrame;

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

    // The cooking step running now (after the navigation has left for another), or null.
    static SceneFrame* runningStep();
    // The first child of `parent` of type T, or null.
    template <class T>
    static T* findChild(const engine::Node* parent);
    // Whether `effect` was loaded from one of `files`, told by what the file describes.
    template <class Files>
    static bool madeFromOneOf(const engine::ParticleSystem& effect, const Files& files) {
        for (const char* file : files)
            if (sameEmitter(effect, file))
                return true;
        return false;
    }
    static bool sameEmitter(const engine::ParticleSystem& effect, const std::string& file);

    // The step's layer, as enter() found it.
    engine::Layer* layer_ = nullptr;
};

template <class T>
T* CookingTest::findChild(const engine::Node* parent) {
    if (!parent)
        return nullptr;
    for (const auto& child : parent->children())
        if (auto* found = dynamic_cast<T*>(child.get()))
            return found;
    return nullptr;
}

} // namespace testsupport
