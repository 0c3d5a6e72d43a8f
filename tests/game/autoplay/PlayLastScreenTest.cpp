/*
 * Plays the last screen by an Autoplay run, once without and once with a saved poster over it. A
 * case prepares the settings and picture files first, because the scene is started on top of them,
 * then steps the run frame by frame. The results are read from the run's report, the recording
 * host, the recorded audio and the picture on disk.
 */
#include "tests/support/GameTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Settings.h"
#include "game/app/Keys.h"
#include "game/autoplay/Autoplay.h"
#include "game/promo/Feeds.h"
#include "game/screens/LastScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Director;

class PlayLastScreenTest : public testsupport::GameTest {
protected:
    void TearDown() override {
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        GameTest::TearDown();
    }

    // Plays the screen as the program does, frame by frame, until the run ends or `seconds` of
    // game time have gone by.
    void play(Autoplay& autoplay, double seconds) {
        // Stops at whichever comes first, so a caller has to check finished() to tell an ended run
        // from one that ran out of time.
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !autoplay.finished(); ++i) {
            autoplay.beforeStep();
            frames(1);
            autoplay.afterStep();
        }
    }
};

TEST_F(PlayLastScreenTest, SavesThePhotographAndEndsTheRunWithOrWithoutThePoster) {
    struct Case {
        const char* name;
        bool posterKept;
    };
    const Case cases[] = {{"no poster", false}, {"the saved poster comes over it", true}};
    const std::vector<uint8_t> white(static_cast<size_t>(768) * 1024 * 4, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts checked below are exact, so what the first case recorded must not add up with
        // the second's.
        Director::get().reset();
        recordingHost().clear();
        audio().clear();
        auto& settings = engine::Settings::get();
        // Both settings are written in both cases, and the poster file is saved in both, so only
        // the settings tell the cases apart.
        settings.setInt(keys::lastPosterWas, c.posterKept ? 1 : 0);
        settings.setBool(keys::isWebPosterLoadedInCache(1), c.posterKept);
        std::vector<uint8_t> poster(static_cast<size_t>(700) * 940 * 4, 200);
        ASSERT_TRUE(engine::Image(700, 940, std::move(poster))
                        .save(writablePath() + promo::posterFileName(1), engine::ImageFormat::Png));
        ASSERT_TRUE(engine::Image(768, 1024, white)
                        .save(writablePath() + LastScreen::kPictureFile, engine::ImageFormat::Jpeg));

        Director::get().runWithScene(LastScreen::createScene());
        frames(1);
        Autoplay autoplay({});
        play(autoplay, 20);

        ASSERT_TRUE(autoplay.finished());
        EXPECT_EQ(autoplay.exitStatus(), 0) << autoplay.report();
        EXPECT_NE(autoplay.report().find("finished in LastScreen"), std::string::npos) << autoplay.report();
        EXPECT_EQ(recordingHost().count("SaveImageAndroidJNI"), 1);
        EXPECT_EQ(audio().count("playEffect", "button.mp3"), c.posterKept ? 1 : 0) << "the poster's close";
        // Reading the file back shows that the run left a picture that still decodes at its full
        // width.
        EXPECT_EQ(engine::Image::fromFile(writablePath() + LastScreen::kPictureFile).width(), 768);
    }
}

} // namespace
