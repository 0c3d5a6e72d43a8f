/*
 * Checks the node tree: transforms and the conversions between spaces, child order, and how
 * entering, leaving and removal affect nodes and their actions. The fixture supplies a running
 * scene, and frames advances it so that actions progress. Parents own their children through
 * shared pointers while addChild hands back a raw one, so a test that uses a node after its
 * removal must hold a shared pointer to it. Several tests change the tree from inside a callback,
 * while the engine is walking it.
 */
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using NodeTest = testsupport::SceneTest;

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST_F(NodeTest, BoundingBoxAndSpacesFollowTheTransform) {
    struct Case {
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Rect box;
    };
    // The box is in the parent's space. With a centred anchor, a 100 by 40 node at (100, 100)
    // starts at (100 - 50, 100 - 20) = (50, 80); a quarter turn swaps the sides, giving (80, 50).
    // A negative scale mirrors the node, but the box keeps a positive width. At 45 degrees about
    // its corner, the far end of the long side drops by 70.711, so the lowest y is 29.289.
    const Case cases[] = {
        {{0.5f, 0.5f}, 1, 1, 0, {50, 80, 100, 40}},           {{0, 0}, 2, 1, 0, {100, 100, 200, 40}},
        {{0.5f, 0.5f}, 1, 1, 90, {80, 50, 40, 100}},          {{0.5f, 0.5f}, -1, 1, 0, {50, 80, 100, 40}},
        {{0, 0}, 1, 1, 45, {100, 29.289f, 98.995f, 98.995f}},
    };
    for (const auto& c : cases) {
        auto n = Node::create();
        n->setContentSize({100, 40});
        n->setAnchorPoint(c.anchor);
        n->setPosition(100, 100);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        Rect b = n->boundingBox();
        EXPECT_NEAR(b.minX(), c.box.minX(), 1e-3);
        EXPECT_NEAR(b.minY(), c.box.minY(), 1e-3);
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);
    }
}

TEST_F(NodeTest, PositiveRotationTurnsClockwiseAndConversionsRoundTrip) {
    auto parent = scene->addChild(Node::create());
    parent->setPosition(200, 300);
    parent->setScale(2);
    auto child = parent->addChild(Node::create());
    // The local point (10, 0) turns to (0, -10), doubles to (0, -20) under the parent's scale, and
    // moves by (200, 300) to (200, 280).
    child->setRotation(90);
    // The child's +x axis points down the screen after a clockwise quarter turn.
    expectNear(child->convertToWorldSpace({10, 0}), {200, 280});
    expectNear(child->convertToNodeSpace(child->convertToWorldSpace({3, 7})), {3, 7});
}

// A pop-up that springs in from a scale of 0 must not take taps meanwhile: an identity in
// place of the missing inverse put every world point inside it near the origin.
TEST_F(NodeTest, ACollapsedNodeHoldsNoWorldPoint) {
    struct Case {
        const char* name;
        float parentScale, scaleX, scaleY;
    };
    // One collapsed axis is enough to leave the transform without an inverse, and so is a
    // collapsed parent above a board whose own scale is 1.
    const Case cases[] = {{"scale 0", 1, 0, 0}, {"flat", 1, 1, 0}, {"parent at scale 0", 0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = scene->addChild(Node::create());
        parent->setScale(c.parentScale);
        auto board = parent->addChild(Node::create());
        board->setContentSize({200, 200});
        board->setScale(c.scaleX, c.scaleY);
        Vec2 local = board->convertToNodeSpace({10, 10});
        EXPECT_FALSE(Rect(0, 0, 200, 200).containsPoint(local)) << local.x << ", " << local.y;
        parent->removeFromParent();
    }
}

TEST_F(NodeTest, ChildrenAreOrderedByLocalZThenArrival) {
    auto a = scene->addChild(Node::create(), 2);
    auto b = scene->addChild(Node::create(), -1);
    auto c = scene->addChild(Node::create(), 2);
    auto d = scene->addChild(Node::create(), 0);
    // Order is settled on demand, so the list is sorted explicitly before it is read, here and
    // after the z change.
    scene->sortChildrenIfNeeded();
    std::vector<Node*> order;
    for (auto& n : scene->children())
        order.push_back(n.get());
    // a and c share z 2 and keep their order of arrival, after b at -1 and d at 0.
    EXPECT_EQ(order, (std::vector<Node*>{b, d, a, c}));
    b->setLocalZOrder(5);
    scene->sortChildrenIfNeeded();
    EXPECT_EQ(scene->children().back().get(), b);
}

TEST_F(NodeTest, NodeRemovingItselfOrItsParentFromACallbackIsSafe) {
    auto parent = scene->addChild(Node::create());
    auto child = parent->addChild(Node::create());
    auto self = scene->addChild(Node::create());
    bool later = false;
    // The child's own action removes the child's parent, so the chain is cleaned up while one of
    // its steps is running.
    run(child,
        sequence(wait(0.1), call([parent] { parent->removeFromParent(); }), call([&] { later = true; })));
    run(self, sequence(wait(0.05), removeSelf()));
    frames(10);
    EXPECT_EQ(scene->children().size(), 0u);
    EXPECT_FALSE(later) << "a chain whose node was cleaned up must not go on";
}

TEST_F(NodeTest, RemovedNodesStopAndKeptNodesPause) {
    auto kept = scene->addChild(Node::create());
    run(kept, moveBy(1.0, {60, 0}));
    frames(30);
    // Taken before the removal: the scene gives up its share there, and kept is a raw pointer that
    // could be left dangling.
    auto hold = kept->shared_from_this();
    // With false the actions are kept. Half of the 60 units are done by now, and the 30 frames
    // outside the scene add nothing.
    scene->removeChild(kept, false);
    frames(30);
    EXPECT_NEAR(kept->position().x, 30, 1e-3) << "actions wait while the node is out of the scene";
    scene->addChild(hold);
    frames(30);
    EXPECT_NEAR(kept->position().x, 60, 1e-3);
    scene->removeChild(kept, true);
    EXPECT_EQ(kept->numberOfRunningActions(), 0);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    auto a = Node::create();
    auto b = a->addChild(Node::create());
    EXPECT_FALSE(b->isRunning());
    scene->addChild(a);
    EXPECT_TRUE(b->isRunning());
    EXPECT_EQ(b->scene(), scene.get());
    a->removeFromParent();
    EXPECT_FALSE(b->isRunning());
}

// A node that takes itself out of the tree as it enters or leaves moves its siblings down under
// the walk; the sibling after it must still enter or leave, or its actions stop (or run on in a
// subtree that has left the scene).
struct LeavesOnPass : Node {
    bool onEnterToo = false;
    void onEnter() override {
        // The base call comes first, so the node has entered before it takes itself out.
        Node::onEnter();
        if (onEnterToo)
            removeFromParent();
    }
    void onExit() override {
        Node::onExit();
        removeFromParent();
    }
};

TEST_F(NodeTest, ASiblingLeavingAsItEntersOrExitsSkipsNoOther) {
    for (bool entering : {true, false}) {
        SCOPED_TRACE(entering ? "entering" : "leaving");
        auto layer = Node::create();
        auto leaver = std::make_shared<LeavesOnPass>();
        leaver->onEnterToo = entering;
        // The leaver must be added ahead of next, since its removal shifts the siblings that come
        // after it.
        layer->addChild(leaver);
        auto next = layer->addChild(Node::create());
        Node* added = scene->addChild(layer);
        EXPECT_TRUE(next->isRunning());
        // The local layer pointer keeps the subtree alive here, so next can still be read after
        // the removal.
        added->removeFromParent(false);
        EXPECT_FALSE(next->isRunning());
    }
}

} // namespace
