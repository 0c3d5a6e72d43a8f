/*
 * Checks that appInit connects the screens, by entering the title and the four cooking steps and
 * asking which layer the running scene holds. Each step's layer remembers the globals it was built
 * with, so a step entered with the wrong level number is caught as well.
 */
#include "tests/support/GameTest.h"

#include "engine/core/Director.h"
#include "game/app/ScreenManager.h"
#include "game/app/launch/Launch.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/screens/Splash.h"

#include <gtest/gtest.h>

namespace {

class LaunchTest : public testsupport::GameTest {
protected:
    template <class T>
    static T* runningLayer() {
        engine::Scene* scene = engine::Director::get().runningScene();
        // No scene, an empty scene and a first child of another type all give null, so callers
        // need a single check.
        if (!scene || scene->children().empty())
            return nullptr;
        return dynamic_cast<T*>(scene->children().front().get());
    }
};

TEST_F(LaunchTest, AppInitLogsUnderMainAndWiresEveryScreen) {
    // The table is emptied first, so a screen found below was connected by appInit.
    ScreenManager::setScenes({});
    auto app = appInit();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(logged("main: appInit"));

    ScreenManager::onSplash();
    EXPECT_NE(runningLayer<Splash>(), nullptr);

    ScreenManager::onDonut_Level1();
    // One second of frames lets the fade finish, after which the step is the running scene.
    runFor(1);
    ASSERT_NE(runningLayer<Donut_Level1>(), nullptr);
    EXPECT_EQ(runningLayer<Donut_Level1>()->builtWithLevelNumber, 1);
    EXPECT_EQ(runningLayer<Donut_Level1>()->builtWithIndexScene, 1);
    ScreenManager::onDonut_Level2();
    runFor(1);
    ASSERT_NE(runningLayer<Donut_Level2>(), nullptr);
    EXPECT_EQ(runningLayer<Donut_Level2>()->builtWithLevelNumber, 2);
    ScreenManager::onDonut_Level3();
    runFor(1);
    ASSERT_NE(runningLayer<Donut_Level3>(), nullptr);
    EXPECT_EQ(runningLayer<Donut_Level3>()->builtWithLevelNumber, 3);
    ScreenManager::onDonut_Level4();
    runFor(1);
    ASSERT_NE(runningLayer<Donut_Level4>(), nullptr);
    EXPECT_EQ(runningLayer<Donut_Level4>()->builtWithLevelNumber, 4);
}

} // namespace
