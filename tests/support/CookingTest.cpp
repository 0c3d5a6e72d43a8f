/*
 * Puts a cooking scene on the director and works it through nodes rather than raw points. A test
 * calls enter() first, which stores the scene's layer in layer_; closeIntro() then steps frames
 * until that layer holds no pop-up. The drag and hold helpers turn a node into the centre of its
 * world box and pass it to the base fixture's press, moveTo and release, which step the frames.
 */
#include "tests/support/CookingTest.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/nodes/ParticleSystemConfig.h"
#include "game/cooking/DraggableTool.h"
#include "game/frame/SceneFrame.h"
#include "game/popups/RingAlertExtra.h"

namespace testsupport {

using namespace engine;

namespace {

// The intro walks off after 7.5 s; this leaves room for its last frames.
constexpr double kIntroLimit = 10;

} // namespace

Layer* CookingTest::enter(SceneFactory factory) {
    auto scene = factory();
    Director& director = Director::get();
    if (director.runningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
    frames(1);
    // The cast gives null when the first child is not a Layer. The pointer owns nothing, so it is
    // good only while the scene lives.
    layer_ = scene->children().empty() ? nullptr : dynamic_cast<Layer*>(scene->children().front().get());
    return layer_;
}

bool CookingTest::popUpOpen() const {
    if (!layer_)
        return false;
    for (const auto& child : layer_->children())
        if (dynamic_cast<RingAlertExtra*>(child.get()))
            return true;
    return false;
}

void CookingTest::closeIntro() {
    // About 600 frames, 10 s at 60 a second, so an intro that never leaves fails the test instead
    // of hanging it.
    const int limit = static_cast<int>(kIntroLimit / kFrame);
    int n = 0;
    while (popUpOpen() && n++ < limit)
        frames(1);
    ASSERT_FALSE(popUpOpen()) << "the story intro did not close by itself";
    // The step sees the pop-up's result in its next per-frame check.
    frames(1);
}

Vec2 CookingTest::centreOf(const Node& node) {
    const Rect box = worldBoxOf(node);
    return {box.midX(), box.midY()};
}

void CookingTest::tapNode(const Node& node) {
    tap(centreOf(node));
}

void CookingTest::dragNodeTo(const Node& node, Vec2 to, int steps) {
    press(centreOf(node));
    moveTo(to, steps);
    release();
}

void CookingTest::dragNodeToNode(const Node& node, const Node& target, int steps) {
    dragNodeTo(node, centreOf(target), steps);
}

void CookingTest::holdOver(const Node& target, double seconds) {
    holdAt(centreOf(target), seconds);
}

void CookingTest::holdAt(Vec2 point, double seconds) {
    // A part of a frame is dropped: 0.51 s is 30.6 frames and gives 30 moves.
    const int n = static_cast<int>(seconds / kFrame);
    for (int i = 0; i < n; ++i)
        moveTo(i % 2 ? point : point + Vec2{2, 0}, 1);
}

// Asks the director rather than layer_, which still points at the step entered first.
SceneFrame* CookingTest::runningStep() {
    Scene* scene = Director::get().runningScene();
    if (!scene)
        return nullptr;
    for (const auto& child : scene->children())
        if (auto* step = dynamic_cast<SceneFrame*>(child.get()))
            return step;
    return nullptr;
}

// Compares five fields only, so two files that agree in these count as the same emitter; a file
// that does not load matches nothing.
bool CookingTest::sameEmitter(const ParticleSystem& effect, const std::string& file) {
    auto config = loadParticleConfig(file);
    if (!config)
        return false;
    const ParticleConfig& c = effect.config();
    return config->maxParticles == c.maxParticles && config->duration == c.duration &&
           config->startColor.base == c.startColor.base && config->finishColor.base == c.finishColor.base &&
           config->textureFile == c.textureFile;
}

} // namespace testsupport
