/*
 * Checks the engine's actions by running them on nodes of a live scene and stepping the director
 * frame by frame. The table tests give each case its own node, compare position, rotation, scale
 * or opacity at chosen frames, then remove the node. The other tests use the fixture's node to
 * check how sequences hand on leftover time, run side by side, and stop or are found by tag.
 * Frames from the frames() helper last 1/60 s, so one second is 60 of them.
 */
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// One node in the running scene for the actions to act on.
struct ActionsTest : testsupport::SceneTest {
    void SetUp() override {
        // The base fixture must run first, as it provides the scene the node is added to.
        SceneTest::SetUp();
        node = scene->addChild(Node::create());
    }
    Node* node;
};

// A family of actions, checked at chosen frames: the value mid-way and the end value exactly.
struct Sample {
    const char* name;
    std::function<void(Node&)> setUp;
    // A factory rather than a ready action, so the action is created only after setUp has put the
    // node in its start state.
    std::function<ActionPtr()> make;
    std::function<float(Node&)> read;
    // Frames count from the action's start and must ascend, because the loop steps by the
    // difference between neighbours.
    std::vector<std::pair<int, float>> atFrame;
};

float x(Node& n) {
    return n.position().x;
}
float y(Node& n) {
    return n.position().y;
}

TEST_F(ActionsTest, ValuesAtChosenTimes) {
    auto none = [](Node&) {};
    const Sample samples[] = {
        {"moveTo",
         none,
         [] {
             return moveTo(1, {60, 0});
         },
         x,
         {{30, 30}, {60, 60}, {90, 60}}},
        {"moveBy",
         [](Node& n) { n.setPosition(0, 10); },
         [] {
             return moveBy(0.5, {0, -20});
         },
         y,
         {{15, 0}, {30, -10}}},
        {"jumpBy top of the arc",
         none,
         [] {
             return jumpBy(1, {0, 0}, 50, 1);
         },
         y,
         {{30, 50}, {60, 0}}},
        {"jumpTo two arcs",
         none,
         [] {
             // Two arcs in one second take 30 frames each: frame 15 is the top of the first, frame
             // 30 the landing between them.
             return jumpTo(1, {100, 0}, 20, 2);
         },
         y,
         {{15, 20}, {30, 0}, {60, 0}}},
        {"rotateTo the short way",
         [](Node& n) { n.setRotation(350); },
         [] { return rotateTo(1, -8); },
         [](Node& n) { return n.rotation(); },
         {{30, 351}, {60, 352}}},
        {"rotateBy",
         none,
         [] { return rotateBy(0.5, 90); },
         [](Node& n) { return n.rotation(); },
         {{30, 90}}},
        {"scaleTo",
         none,
         [] { return scaleTo(0.5, 0.95f); },
         [](Node& n) { return n.scale(); },
         {{30, 0.95f}}},
        {"scaleBy",
         [](Node& n) { n.setScale(0.5f); },
         [] { return scaleBy(1, 2); },
         [](Node& n) { return n.scale(); },
         {{30, 0.75f}, {60, 1}}},
        {"fadeOut",
         none,
         [] { return fadeOut(1); },
         [](Node& n) { return float(n.opacity()); },
         {{30, 128}, {60, 0}}},
        {"fadeTo",
         none,
         [] { return fadeTo(0.5, 100); },
         [](Node& n) { return float(n.opacity()); },
         {{30, 100}}},
        {"bounceOut lands on the end",
         none,
         [] {
             return bounceOut(moveTo(1, {100, 0}));
         },
         x,
         {{60, 100}}},
        {"repeat 3",
         none,
         [] {
             // Each round takes 15 frames, so three end at frame 45 with x at 30; frame 90 shows
             // that no fourth round follows.
             return repeat(moveBy(0.25, {10, 0}), 3);
         },
         x,
         {{15, 10}, {45, 30}, {90, 30}}},
        {"repeatForever keeps going",
         none,
         [] {
             // 300 frames are 5 s, which is ten rounds of half a second, each adding 1.
             return repeatForever(moveBy(0.5, {1, 0}));
         },
         x,
         {{300, 10}}},
        {"together ends with the longest",
         none,
         [] {
             // Both moves change the same x, so each has to add its own share instead of writing
             // an absolute position: at frame 30 the short one has given 10 and the long one 5,
             // making 15.
             return together(moveBy(0.5, {10, 0}), moveBy(1, {10, 0}));
         },
         x,
         {{30, 15}, {60, 20}}},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        auto n = scene->addChild(Node::create());
        s.setUp(*n);
        run(n, s.make());
        int at = 0;
        for (auto [frame, value] : s.atFrame) {
            frames(frame - at);
            at = frame;
            // The margin of just over a half lets a fade stand at 127.5, half of 255, where the
            // table says 128.
            EXPECT_NEAR(s.read(*n), value, 0.51f) << "at frame " << frame;
        }
        // Takes the node out of the scene, so an endless action does not run on through later
        // samples.
        n->removeFromParent();
    }
}

// start + (goal - start) misses a float goal by rounding; a "to" action ends on the goal itself.
TEST_F(ActionsTest, GoalsAreReachedExactly) {
    struct Case {
        const char* name;
        std::function<ActionPtr()> make;
        Vec2 position;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {"moveTo",
         [] {
             return moveTo(0.5, {0.95f, 0.123f});
         },
         {0.95f, 0.123f},
         599.3f,
         599.3f},
        {"jumpTo",
         [] {
             return jumpTo(0.5, {599.3f, 0.3f}, 40, 3);
         },
         {599.3f, 0.3f},
         599.3f,
         599.3f},
        {"scaleTo", [] { return scaleTo(0.5, 0.92f); }, {13.7f, 261.7f}, 0.92f, 0.92f},
        {"scaleTo x and y", [] { return scaleTo(0.5, 0.3f, 1.1f); }, {13.7f, 261.7f}, 0.3f, 1.1f},
        {"bounceOut moveTo",
         [] {
             return bounceOut(moveTo(0.5, {0.7f, 13.7f}));
         },
         {0.7f, 13.7f},
         599.3f,
         599.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = scene->addChild(Node::create());
        n->setPosition(13.7f, 261.7f);
        // The start values are also expected results: a move must leave the scale at 599.3, and a
        // scaling must leave the position at (13.7, 261.7).
        n->setScale(599.3f);
        run(n, c.make());
        // Half a second is 30 frames; the extra one allows for rounding in the summed frame times.
        frames(31);
        EXPECT_EQ(n->position(), c.position);
        EXPECT_EQ(n->scaleX(), c.scaleX);
        EXPECT_EQ(n->scaleY(), c.scaleY);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, LeftoverTimePassesThroughASequence) {
    // 0.7 s + 0.5 s: the call lands in the frame that crosses 1.2 s, i.e. frame 72.
    unsigned long calledAt = 0;
    run(node,
        sequence(moveTo(0.7, {599, 261}), wait(0.5), call([&] { calledAt = Director::get().frames(); })));
    frames(100);
    EXPECT_EQ(calledAt, 72u);
    EXPECT_EQ(node->position(), (Vec2{599, 261}));
}

TEST_F(ActionsTest, LeftoverIsExactWithUnevenFrames) {
    unsigned long calledAt = 0;
    run(node, sequence(wait(0.1), wait(0.1), wait(0.1), call([&] { calledAt = Director::get().frames(); })));
    // Frames of 0.25 s: the 0.3 s mark is crossed in the second frame.
    Director::get().step(0.25);
    // Zero means not called yet: after 0.25 s two waits are over and the third has used 0.05 s. If
    // leftover time were dropped at each step, every wait would need a frame of its own and the
    // call would come after frame 2.
    EXPECT_EQ(calledAt, 0u);
    Director::get().step(0.25);
    EXPECT_EQ(calledAt, 2u);
}

TEST_F(ActionsTest, SideBySideSequencesAndCounting) {
    run(node, sequence(wait(0.5), show()));
    run(node, sequence(hide(), wait(1.0)));
    // A sequence counts as one action, however many steps it holds.
    EXPECT_EQ(node->numberOfRunningActions(), 2);
    frames(1);
    EXPECT_FALSE(node->isVisible());
    // Frame 31 is past the 0.5 s wait, so show() has run and its sequence is gone, while the 1 s
    // wait still counts.
    frames(30);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, StoppingAnActionFromItsOwnCallbackIsSafe) {
    int calls = 0;
    run(node, repeatForever(sequence(wait(0.1), call([&] {
                                         // Stops the actions while the sequence making this call
                                         // is still being stepped. Without the stop, 120 frames
                                         // would leave time for about twenty calls.
                                         if (++calls == 3)
                                             node->stopAllActions();
                                     }))));
    frames(120);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, TaggedActionsCanBeFoundAndStopped) {
    Action* a = run(node, moveBy(1, {10, 0}));
    a->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), a);
    node->stopActionByTag(7);
    // The tag is gone at once, with no frame needed in between.
    EXPECT_EQ(node->getActionByTag(7), nullptr);
}

TEST(BounceOutCurve, StartsAndEndsInPlace) {
    EXPECT_FLOAT_EQ(bounceOutCurve(0), 0);
    EXPECT_NEAR(bounceOutCurve(1), 1, 1e-6);
    // Half-way in time the curve has covered over three quarters of the distance, where a linear
    // one would give 0.5.
    EXPECT_NEAR(bounceOutCurve(0.5f), 0.765625f, 1e-5);
}

} // namespace
