#include "tests/game/popups/PopupScreen.h"
#include "tests/support/Shots.h"

#include "engine/nodes/Sprite.h"
#include "game/app/Globals.h"
#include "game/popups/RingAlertExtra.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::PopupTest;

// Pictures of the pop-ups for looking at by eye: DK_SHOTS=<folder> writes them there, e.g.
//   DK_SHOTS=/tmp/shots ctest --test-dir build -R PopupShots
// Without it the test does nothing (drawing a large screen costs real time).
class PopupShots : public PopupTest {
protected:
    void SetUp() override {
        folder_ = testsupport::shotsFolder();
        if (folder_.empty())
            GTEST_SKIP() << "set DK_SHOTS to a folder to write the pictures";
        PopupTest::SetUp();
    }

    // Opens the variant over a title-screen background, runs it for `seconds` and saves the
    // last frame as <name>_<width>x<height>.png.
    void shoot(const std::string& name, int variant, double seconds, float width, float height) {
        resetScreens();
        useSize(width, height);
        testsupport::PopupScreen* screen = openScreen();
        auto* background = screen->addChild(engine::Sprite::create("main_bg.png"), -1);
        background->setPosition(width / 2, height / 2);
        background->setScale(width / 768, height / 1024);
        screen->open(variant);
        runFor(seconds - kFrame);
        EXPECT_TRUE(shootScreen(folder_, name)) << name;
    }

    std::string folder_;
};

TEST_F(PopupShots, StoryIntroExitAndTheOthers) {
    const float sizes[][2] = {{768, 1024}, {1080, 1920}};
    for (const auto& size : sizes) {
        for (int step = 1; step <= 4; ++step) {
            LevelNumber = step;
            indexScene = 1;
            shoot("story_intro_step" + std::to_string(step), RingAlertExtra::kStoryIntro, 2.0, size[0],
                  size[1]);
        }
        LevelNumber = 1;
        shoot("step_finished", RingAlertExtra::kStepFinished, 2.0, size[0], size[1]);
        indexScene = 0;
        shoot("exit_title", RingAlertExtra::kExit, 1.0, size[0], size[1]);
        shoot("social_links", RingAlertExtra::kSocial, 1.5, size[0], size[1]);
        indexScene = 1;
        shoot("exit_step", RingAlertExtra::kExit, 1.0, size[0], size[1]);
        LevelNumber = 4;
        shoot("video_offer", RingAlertExtra::kVideoOffer, 1.0, size[0], size[1]);
    }
}

} // namespace
