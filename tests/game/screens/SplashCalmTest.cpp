/*
 * Builds the title screen twice, with calm mode off and then on, and runs each for fifteen
 * seconds. Five nodes of the screen must then run no action at all when calm and at least one
 * otherwise.
 */
#include "tests/support/GameTest.h"
#include "tests/support/SceneQueries.h"

#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"
#include "game/screens/Splash.h"

#include <gtest/gtest.h>

namespace {

// The loading overlay's ten seconds, the title's drop and the buttons' bounce in.
constexpr double kTitleSettledSeconds = 15;

class SplashCalmTest : public testsupport::GameTest {
protected:
    void TearDown() override {
        engine::Director::get().reset();
        GameTest::TearDown();
    }
};

TEST_F(SplashCalmTest, TheTitleStandsStillWhenCalmAndBreathesOtherwise) {
    for (bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calm" : "usual");
        // Stored before the screen is built, so the new screen finds this round's value whenever
        // it reads it.
        engine::Settings::get().setBool(keys::calmMode, calm);
        ScreenManager::onSplash();
        runFor(kTitleSettledSeconds);
        auto* splash = testsupport::runningLayer<Splash>();
        ASSERT_NE(splash, nullptr);
        const engine::Node* pulsing[] = {splash->title, splash->titleOrnament, splash->play,
                                         splash->playOrnament, splash->rateUsButton};
        // One comparison checks both rounds: a still node fails the usual one, a moving node the
        // calm one.
        for (const engine::Node* node : pulsing)
            EXPECT_EQ(node->numberOfRunningActions() == 0, calm);
    }
}

} // namespace
