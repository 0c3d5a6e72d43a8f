#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// One node in the running scene to schedule callbacks on.
struct SchedulerTest : testsupport::SceneTest {
    void SetUp() override {
        SceneTest::SetUp();
        node = scene->addChild(Node::create());
    }
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i)
            Director::get().step(1.0 / 60);
    }
    Node* node;
};

TEST_F(SchedulerTest, IntervalsCatchUpWithinAFrame) {
    struct Case {
        float interval;
        double seconds;
        int calls;
    };
    const Case cases[] = {{0, 1, 60}, {0.1f, 1, 10}, {0.01f, 1, 100}, {0.01f, 10, 1000}, {0.5f, 1.2, 2}};
    for (const auto& c : cases) {
        int calls = 0;
        node->schedule([&](float) { ++calls; }, "tick", c.interval);
        seconds(c.seconds);
        node->unschedule("tick");
        EXPECT_EQ(calls, c.calls) << "interval " << c.interval << " over " << c.seconds << " s";
    }
}

TEST_F(SchedulerTest, OnceFiresInTheFrameThatCrossesItsDelay) {
    std::vector<unsigned long> firedAt;
    node->scheduleOnce([&](float) { firedAt.push_back(Director::get().frames()); }, 0.5f, "once");
    seconds(2);
    EXPECT_EQ(firedAt, std::vector<unsigned long>{30});
}

// After its delay a callback fires once in the frame that crosses it, then keeps its own pace:
// a per-frame callback once a frame, whatever rounding the sum of the frames left over the delay.
TEST_F(SchedulerTest, DelayedCallbacksStartInTheFrameThatCrossesTheDelay) {
    struct Case {
        float interval;
        double delay, frame;
        std::vector<unsigned long> firedAt;
    };
    const Case cases[] = {
        {0, 17.0 / 60, 1.0 / 60, {17, 18, 19}},
        {0, 1.0, 1.0 / 60, {60, 61, 62}},
        {0, 0.25, 0.3, {1, 2, 3}},
        {0.5f, 1.0, 1.0 / 60, {60, 90, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", delay " << c.delay);
        std::vector<unsigned long> firedAt;
        const unsigned long start = Director::get().frames();
        node->schedule([&](float) { firedAt.push_back(Director::get().frames() - start); }, "d", c.interval,
                       2, c.delay);
        for (int i = 0; i < 200; ++i)
            Director::get().step(c.frame);
        EXPECT_EQ(firedAt, c.firedAt);
    }
}

TEST_F(SchedulerTest, RepeatCountsCallsAfterTheFirst) {
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "r", 0.1f, 2);
    seconds(1);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    int a = 0, b = 0;
    node->schedule(
        [&](float) {
            if (++a == 3) {
                node->unschedule("a");
                node->unschedule("b");
            }
        },
        "a", 0.01f);
    node->schedule([&](float) { ++b; }, "b", 0.0f);
    seconds(1);
    EXPECT_EQ(a, 3) << "the catch-up loop stops once unscheduled";
    EXPECT_LE(b, 2);
}

// The running closure must outlive its own replacement: it captures enough to live on the heap,
// and reads its capture after scheduling its key again (ASan sees a use after free).
TEST_F(SchedulerTest, ACallbackMayReplaceItsOwnKey) {
    std::vector<std::string> calls;
    const std::string name(40, 'a');
    node->schedule(
        [&, name](float) {
            node->schedule([&](float) { calls.push_back("second"); }, "t", 0.0f);
            calls.push_back(name);
        },
        "t", 0.0f);
    seconds(3.0 / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{name, "second", "second"}));
}

TEST_F(SchedulerTest, CallbacksOfARemovedNodeStop) {
    int calls = 0;
    node->schedule(
        [&](float) {
            if (++calls == 2)
                node->removeFromParent();
        },
        "t", 0.1f);
    seconds(1);
    EXPECT_EQ(calls, 2);
}

} // namespace
