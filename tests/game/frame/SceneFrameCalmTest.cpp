/*
 * Enters the four cooking steps with calm mode off and then on, and counts the actions running on
 * two buttons of the frame. The setting is written before each entry, and the counts are taken
 * once the fade is over.
 */
#include "tests/support/GameTest.h"
#include "tests/support/SceneQueries.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/storage/Settings.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Calm.h"
#include "game/app/Config.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"
#include "game/frame/SceneFrame.h"

#include <gtest/gtest.h>

namespace {

using Enter = void (*)();
constexpr Enter kEnter[] = {&ScreenManager::onDonut_Level1, &ScreenManager::onDonut_Level2,
                            &ScreenManager::onDonut_Level3, &ScreenManager::onDonut_Level4};

class SceneFrameCalmTest : public testsupport::GameTest {
protected:
    // The particle scale is shared by the whole process, so it goes back to 1 before the next
    // test.
    void TearDown() override {
        engine::ParticleSystem::setParticleScale(1);
        GameTest::TearDown();
    }

    // Enters each step past its fade and tells how many actions its next and more-games buttons run.
    struct Counts {
        // Actions running on the next button, its pulse if it has one.
        int next = 0;
        // Stays 0 where the step has no such button.
        int moreGames = 0;
    };
    Counts countsIn(Enter enter) {
        // Replaces the running scene, so the layer must be looked up again after the wait.
        enter();
        runFor(0.3);
        auto* frame = testsupport::runningLayer<SceneFrame>();
        Counts counts;
        counts.next = frame->nextButton->numberOfRunningActions();
        counts.moreGames = frame->moreGameButton ? frame->moreGameButton->numberOfRunningActions() : 0;
        return counts;
    }
};

TEST_F(SceneFrameCalmTest, TheFramesButtonsPulseAndRockOnlyWhenNotCalm) {
    for (bool calm : {false, true}) {
        // Set before the step is entered, so that the buttons are built under this setting.
        engine::Settings::get().setBool(keys::calmMode, calm);
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(testing::Message() << (calm ? "calm" : "usual") << " step " << step + 1);
            Counts counts = countsIn(kEnter[step]);
            EXPECT_EQ(counts.next, calm ? 0 : 1);
            // Step 4 has a replay button in the more-games button's place.
            EXPECT_EQ(counts.moreGames, calm || step == 3 ? 0 : 1);
        }
    }
}

} // namespace
