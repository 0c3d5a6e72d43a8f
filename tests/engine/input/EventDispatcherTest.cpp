/*
 * Checks how queued touches and keys reach listeners: in what order, who may claim a touch, and
 * what happens when listeners or nodes vanish during delivery. Tests attach listeners to nodes,
 * queue input, then call step, which delivers it all in order. Touch listeners come in two kinds:
 * one-by-one listeners claim a touch by returning true from onTouchBegan and then own that
 * gesture, while all-at-once listeners receive a list of touches. The dispatcher is a singleton,
 * so the fixture empties it around each test.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace {

struct InputTest : testsupport::SceneTest {
    void SetUp() override {
        EventDispatcher::get().removeAllListeners();
        SceneTest::SetUp();
    }
    void TearDown() override {
        // Listeners go before the scene does; their closures refer to this fixture and to locals
        // of the test that has just ended.
        EventDispatcher::get().removeAllListeners();
        SceneTest::TearDown();
    }
    void step() { Director::get().step(1.0 / 60); }
    // Attaches a listener that appends its name and the y of the first touch to log, so one string
    // shows both order and position. The name is copied into the closure because the argument may
    // be gone when the touch arrives. The listener is returned so that a test can disable or
    // remove it.
    std::shared_ptr<TouchAllAtOnceListener> recorder(Node* node, const std::string& name) {
        auto l = TouchAllAtOnceListener::create();
        l->onTouchesBegan = [this, name](const std::vector<Touch*>& t) {
            log += name + "@" + std::to_string(int(t[0]->location.y)) + " ";
        };
        EventDispatcher::get().addListener(l, node);
        return l;
    }
    std::string log;
};

TEST_F(InputTest, TopMostNodeHearsFirstAndViewYIsFlipped) {
    auto low = scene->addChild(Node::create(), 1);
    auto high = scene->addChild(Node::create(), 5);
    auto child = low->addChild(Node::create());
    auto front = scene->addChild(Node::create(), 0);
    // Global z outranks local order: front has the lowest local z of the scene's children here,
    // yet it hears first.
    front->setGlobalZOrder(2);
    recorder(low, "low");
    recorder(high, "high");
    recorder(child, "child");
    recorder(front, "front");
    // A second listener of one node hears after the first.
    recorder(high, "again");
    EventDispatcher::get().queueTouchBegan(0, {10, 24});
    EXPECT_EQ(log, "") << "input waits for the step";
    step();
    // The view's y runs down and the scene's runs up, so 24 becomes 1024 - 24 = 1000. A child lies
    // over its parent and hears before it, but low's whole branch at z 1 comes after high at z 5.
    EXPECT_EQ(log, "front@1000 high@1000 again@1000 child@1000 low@1000 ");
}

TEST_F(InputTest, DisabledListenersAndNodesOutsideTheSceneHearNothing) {
    auto in = scene->addChild(Node::create());
    // Held by this pointer and never added to the scene, so its listener is registered on a node
    // that is not running.
    auto out = Node::create();
    auto off = recorder(in, "off");
    off->setEnabled(false);
    recorder(out.get(), "out");
    recorder(in, "on");
    EventDispatcher::get().queueTouchBegan(0, {1, 1});
    step();
    EXPECT_EQ(log, "on@1023 ");
}

TEST_F(InputTest, AClaimedTouchIsSwallowedForTheWholeGesture) {
    auto button = scene->addChild(Node::create(), 10);
    auto one = TouchOneByOneListener::create();
    int moved = 0, ended = 0;
    one->onTouchBegan = [](Touch& t) { return t.location.x < 100; };
    one->onTouchMoved = [&](Touch&) { ++moved; };
    one->onTouchEnded = [&](Touch&) { ++ended; };
    EventDispatcher::get().addListener(one, button);
    auto all = TouchAllAtOnceListener::create();
    int sceneSaw = 0;
    all->onTouchesBegan = all->onTouchesMoved = all->onTouchesEnded = [&](auto&) { ++sceneSaw; };
    EventDispatcher::get().addListener(all, scene.get());

    auto& d = EventDispatcher::get();
    d.queueTouchBegan(0, {50, 50});
    // x is now 300, outside the range that onTouchBegan accepts. The move still goes to the
    // button, because the claim is decided once, at the start of the gesture.
    d.queueTouchMoved(0, {300, 50});
    d.queueTouchEnded(0, {300, 50});
    step();
    EXPECT_EQ(sceneSaw, 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(ended, 1);

    d.queueTouchBegan(1, {500, 50});
    d.queueTouchEnded(1, {500, 50});
    step();
    // The button refuses x = 500, so the scene hears both the began and the ended, which makes 2.
    EXPECT_EQ(sceneSaw, 2) << "a touch that hits no item goes on to the scene";
}

// A platform that lost a release sends the finger down again: the gesture its claimer held is
// over, and the claimer must hear so, or it waits for that finger for ever.
TEST_F(InputTest, AFingerComingDownAgainCancelsTheGestureItsClaimerHeld) {
    auto button = scene->addChild(Node::create(), 10);
    auto one = TouchOneByOneListener::create();
    int held = -1;
    std::string heard;
    one->onTouchBegan = [&](Touch& t) {
        // Takes one finger at a time. If the cancel did not arrive before the second began, held
        // would still be 0 and that touch would be refused.
        if (held >= 0)
            return false;
        held = t.id;
        heard += "began ";
        return true;
    };
    one->onTouchEnded = [&](Touch&) {
        held = -1;
        heard += "ended ";
    };
    one->onTouchCancelled = [&](Touch&) {
        held = -1;
        heard += "cancelled ";
    };
    EventDispatcher::get().addListener(one, button);

    auto& d = EventDispatcher::get();
    d.queueTouchBegan(0, {50, 50});
    // The same finger goes down with no release between: the first gesture is cancelled, which
    // frees held, and then this one is offered and claimed afresh.
    d.queueTouchBegan(0, {60, 60});
    d.queueTouchEnded(0, {60, 60});
    step();
    EXPECT_EQ(heard, "began cancelled began ended ");
    EXPECT_EQ(held, -1);
}

TEST_F(InputTest, KeyReleasedAndAListenerRemovingItsNode) {
    auto node = scene->addChild(Node::create());
    auto keys = KeyListener::create();
    int released = 0;
    keys->onKeyReleased = [&](KeyCode k) {
        EXPECT_EQ(k, KeyCode::Back);
        ++released;
        // Both releases are already queued when the first removes the node, so the second must
        // find no listener and released stays at 1.
        node->removeFromParent();
    };
    EventDispatcher::get().addListener(keys, node);
    EventDispatcher::get().queueKeyReleased(KeyCode::Back);
    EventDispatcher::get().queueKeyReleased(KeyCode::Back);
    step();
    EXPECT_EQ(released, 1);
}

// A pop-up that closes on a touch takes the listeners below it away with it: they must not hear
// the rest of that touch, nor a claim go to a listener that removed itself while claiming.
TEST_F(InputTest, ListenersRemovedDuringAnEventHearNoMoreOfIt) {
    struct Case {
        const char* name;
        // Gets the lower node and its listener, so that each row can remove that listener by a
        // different route.
        std::function<void(Node* lower, TouchAllAtOnceListener* lowerListener)> remove;
    } cases[] = {
        {"one listener", [](Node*, TouchAllAtOnceListener* l) { EventDispatcher::get().removeListener(l); }},
        {"a node's listeners",
         [](Node* n, TouchAllAtOnceListener*) { EventDispatcher::get().removeListenersForNode(n); }},
        {"all listeners",
         [](Node*, TouchAllAtOnceListener*) { EventDispatcher::get().removeAllListeners(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The higher z makes upper hear first, so it can remove the listener that is next in line
        // for the same touch.
        auto upper = scene->addChild(Node::create(), 2);
        auto lower = scene->addChild(Node::create(), 1);
        // This shared pointer keeps the listener alive after the dispatcher drops it, so the
        // pointer passed to remove stays valid.
        auto below = recorder(lower, "lower");
        auto closer = TouchAllAtOnceListener::create();
        closer->onTouchesBegan = [&](const std::vector<Touch*>&) {
            log += "upper ";
            c.remove(lower, below.get());
        };
        EventDispatcher::get().addListener(closer, upper);
        EventDispatcher::get().queueTouchBegan(0, {10, 10});
        EventDispatcher::get().queueTouchEnded(0, {10, 10});
        step();
        EXPECT_EQ(log, "upper ");
        // In the first two rows closer is still registered, and its closure refers to c, lower and
        // below, which end with this pass of the loop.
        EventDispatcher::get().removeAllListeners();
        upper->removeFromParent();
        lower->removeFromParent();
    }

    auto button = scene->addChild(Node::create());
    auto one = TouchOneByOneListener::create();
    int ended = 0;
    one->onTouchBegan = [&](Touch&) {
        // The listener leaves the dispatcher and then claims the touch. The claim still counts, so
        // the ended that follows reaches it although it is no longer registered.
        EventDispatcher::get().removeListener(one.get());
        return true;
    };
    one->onTouchEnded = [&](Touch&) { ++ended; };
    EventDispatcher::get().addListener(one, button);
    EventDispatcher::get().queueTouchBegan(0, {10, 10});
    EventDispatcher::get().queueTouchEnded(0, {10, 10});
    step();
    EXPECT_EQ(ended, 1) << "the claim holds the listener that made it";
}

} // namespace
