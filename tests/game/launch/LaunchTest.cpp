/*
 * Checks that appInit() fills ScreenManager with the real screens. Each entry call, from the
 * splash through the four steps to the last screen, must leave a layer of the expected class
 * running, and the steps must also set the level globals.
 */
#include "tests/support/GameTest.h"
#include "tests/support/SceneQueries.h"

#include "engine/core/Director.h"
#include "game/app/Globals.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/launch/Launch.h"
#include "game/screens/LastScreen.h"
#include "game/screens/Splash.h"

#include <gtest/gtest.h>

namespace {

using testsupport::runningLayer;

class LaunchTest : public testsupport::GameTest {
protected:
};

TEST_F(LaunchTest, AppInitLogsUnderMainAndWiresEveryScreen) {
    // Emptying the table first means the screens found later can only come from appInit(), not
    // from an earlier setup.
    ScreenManager::setScenes({});
    auto app = appInit();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(logged("main: appInit"));

    ScreenManager::onSplash();
    // No frame runs before this check, so the splash must be up as soon as onSplash() returns.
    EXPECT_NE(runningLayer<Splash>(), nullptr);

    // The globals written before each step is built are checked with stand-in steps in
    // ScreenManagerTest; here the real steps must be the ones wired in.
    using Check = bool (*)();
    // Each step has its own layer class, so the table holds lambdas without captures, which
    // convert to one plain function pointer type.
    const struct {
        void (*enter)();
        int level;
        Check isRunning;
    } steps[] = {
        {&ScreenManager::onDonut_Level1, 1, [] { return runningLayer<Donut_Level1>() != nullptr; }},
        {&ScreenManager::onDonut_Level2, 2, [] { return runningLayer<Donut_Level2>() != nullptr; }},
        {&ScreenManager::onDonut_Level3, 3, [] { return runningLayer<Donut_Level3>() != nullptr; }},
        {&ScreenManager::onDonut_Level4, 4, [] { return runningLayer<Donut_Level4>() != nullptr; }},
    };
    for (const auto& step : steps) {
        step.enter();
        // The step gets a second of frames to take over from the previous screen before it is
        // checked.
        runFor(1);
        EXPECT_TRUE(step.isRunning()) << "step " << step.level;
        EXPECT_EQ(LevelNumber, step.level);
        EXPECT_EQ(indexScene, 1);
    }

    ScreenManager::onLastScreen();
    runFor(1);
    EXPECT_NE(runningLayer<LastScreen>(), nullptr);
}

} // namespace
