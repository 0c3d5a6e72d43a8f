/*
 * Drives the Director singleton by hand, one step per frame, to check when scene changes, queued
 * work and pauses take effect. Requests such as replaceScene and runOnMainThread are only noted
 * when made and acted on in a later step, so the tests look at the state on both sides of a step.
 * The Director outlives each test, so the fixture resets it before and after.
 */
#include "engine/core/Director.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;

namespace {

struct DirectorTest : ::testing::Test {
    void SetUp() override { Director::get().reset(); }
    void TearDown() override { Director::get().reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            Director::get().step(1.0 / 60);
    }
};

TEST_F(DirectorTest, ReplacementTakesEffectAtTheNextStep) {
    auto first = Scene::create();
    Director::get().runWithScene(first);
    EXPECT_TRUE(first->isRunning());
    auto second = Scene::create();
    Director::get().replaceScene(second);
    EXPECT_EQ(Director::get().runningScene(), first.get());
    frames(1);
    EXPECT_EQ(Director::get().runningScene(), second.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
}

TEST_F(DirectorTest, FadeRunsBothScenesThenHandsOver) {
    auto first = Scene::create();
    Director::get().runWithScene(first);
    auto second = Scene::create();
    // A fade of 0.25 s spans 15 frames of 1/60 s. The first step begins it, and the 15 that follow
    // carry it past its end.
    Director::get().replaceScene(second, 0.25);
    frames(1);
    EXPECT_TRUE(Director::get().inTransition());
    EXPECT_TRUE(second->isRunning()) << "the new scene starts its work as the fade begins";
    frames(15);
    EXPECT_EQ(Director::get().runningScene(), second.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(Director::get().inTransition());
}

TEST_F(DirectorTest, WorkFromAnotherThreadRunsOnTheNextStep) {
    Director::get().runWithScene(Scene::create());
    std::thread::id ranOn;
    // The join ensures the work has been queued before the checks, and that ranOn is not touched
    // by two threads at once.
    std::thread([&] { runOnMainThread([&] { ranOn = std::this_thread::get_id(); }); }).join();
    // A default id names no thread, so this shows the closure has not run yet.
    EXPECT_EQ(ranOn, std::thread::id{});
    frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// An end of the game queued by the host just before a reset belongs to the game that is gone.
TEST_F(DirectorTest, ResetDropsQueuedWork) {
    Director::get().runWithScene(Scene::create());
    bool ran = false;
    runOnMainThread([&] { ran = true; });
    Director::get().reset();
    // A new scene and one more step give any leftover work its chance to run.
    Director::get().runWithScene(Scene::create());
    frames(1);
    EXPECT_FALSE(ran);
}

TEST_F(DirectorTest, PauseStopsTimeDrivenWork) {
    auto scene = Scene::create();
    Director::get().runWithScene(scene);
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, "t");
    Director::get().pause();
    frames(5);
    EXPECT_EQ(calls, 0);
    Director::get().resume();
    frames(5);
    // Frames stepped while paused are lost, not made up: 5 calls come from the 5 frames after
    // resume, not 10.
    EXPECT_EQ(calls, 5);
}

} // namespace
