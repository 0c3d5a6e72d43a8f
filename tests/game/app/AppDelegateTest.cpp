/*
 * Drives the application's launch, background, foreground and shutdown hooks and reads what they
 * leave in the Director, the globals, Settings, the log and the recorded audio calls. The Director
 * and the globals outlive a single AppDelegate, so the fixture drops the view around each test,
 * and tests that launch more than once reset the Director between launches. One test swaps the
 * title screen's factory for a probe that copies the shared state while the screen is being built,
 * which checks the order of the launch steps and not just their result.
 */
#include "tests/support/GameTest.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/storage/Settings.h"
#include "game/app/AppDelegate.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"
#include "game/screens/Splash.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Director;
using engine::Settings;
using Music = engine::MusicState::State;

class AppDelegateTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Launch keeps a view that already exists, so one left over from another test would
        // prevent the "My Game" view from being made.
        Director::get().setView(nullptr);
    }
    void TearDown() override {
        Director::get().setView(nullptr);
        GameTest::TearDown();
    }
};

TEST_F(AppDelegateTest, LaunchSetsUpTheDirectorAndShowsTheTitleScreenFirst) {
    // Index 0, interval 0.5 and visible stats all differ from what is expected below, so no check
    // can pass on a leftover value.
    isPlayGoogleAccountIndex = 0;
    Director::get().setAnimationInterval(0.5);
    Director::get().setDisplayStats(true);
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    auto& d = Director::get();
    ASSERT_NE(d.view(), nullptr);
    EXPECT_EQ(d.view()->title(), "My Game");
    EXPECT_FALSE(d.displayStats());
    EXPECT_DOUBLE_EQ(d.animationInterval(), 1.0 / 60);
    EXPECT_EQ(isPlayGoogleAccountIndex, 1);
    // The first scene runs at once, with no fade in front of it.
    ASSERT_NE(d.runningScene(), nullptr);
    EXPECT_FALSE(d.inTransition());
    ASSERT_FALSE(d.runningScene()->children().empty());
    EXPECT_NE(dynamic_cast<Splash*>(d.runningScene()->children().front().get()), nullptr);
}

// What the title screen found while it was being built: the steps before it must have run.
struct AtTitleBuild {
    // Each default here is the opposite of what the test expects, so a probe that never ran cannot
    // look like a success.
    bool built = false;
    bool sceneRunning = true;
    int orientation = 0;
    int googleAccountIndex = 0;
    bool isSound = false;
    int posterTurn = 0;
};
AtTitleBuild atTitleBuild;

// Takes the place of the title screen's factory. It has no arguments, so it hands its findings to
// the test through atTitleBuild; the values are listed in the order of that struct's fields.
std::shared_ptr<engine::Scene> probeTitle() {
    auto& s = Settings::get();
    atTitleBuild = {true,
                    Director::get().runningScene() != nullptr,
                    deviceOrientation,
                    isPlayGoogleAccountIndex,
                    s.getBool(keys::isSound),
                    s.getInt(keys::getPosterTurnIndex)};
    return engine::Scene::create();
}

TEST_F(AppDelegateTest, TheTitleScreenIsBuiltLastSeeingTheOrientationAndTheFirstRunDefaults) {
    atTitleBuild = {};
    ScreenManager::Scenes scenes;
    scenes.splash = &probeTitle;
    // The probe must be in place before launch, because launch itself builds the title screen.
    ScreenManager::setScenes(scenes);
    useSize(1024, 768);
    isPlayGoogleAccountIndex = 0;

    AppDelegate app;
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(atTitleBuild.built);
    EXPECT_FALSE(atTitleBuild.sceneRunning);
    EXPECT_EQ(atTitleBuild.orientation, 1);
    EXPECT_EQ(atTitleBuild.googleAccountIndex, 1);
    EXPECT_TRUE(atTitleBuild.isSound);
    EXPECT_EQ(atTitleBuild.posterTurn, 1);
}

TEST_F(AppDelegateTest, AViewThePlatformMadeIsKept) {
    // 600 x 800 is taller than wide, so this view also leads to orientation 2.
    Director::get().setView(std::make_unique<engine::View>("Window", engine::Size{600, 800}));
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_EQ(Director::get().view()->title(), "Window");
    EXPECT_EQ(deviceOrientation, 2);
}

TEST_F(AppDelegateTest, OrientationIsFixedFromTheVisibleSize) {
    struct Case {
        float width, height;
        int orientation;
        const char* line;
    };
    // Landscape needs a width strictly greater than the height: 1025 x 1024 gives 1, while the
    // square 1024 x 1024 counts as portrait and gives 2.
    for (Case c : {Case{1024, 768, 1, "main: Landscape"}, Case{1024, 1024, 2, "main: Portrait"},
                   Case{768, 1024, 2, "main: Portrait"}, Case{1025, 1024, 1, "main: Landscape"}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Director::get().setView(nullptr);
        useSize(c.width, c.height);
        // The log keeps growing from case to case, so only lines added after this point belong to
        // this launch.
        size_t before = logLines().size();
        AppDelegate app;
        app.applicationDidFinishLaunching();
        EXPECT_EQ(deviceOrientation, c.orientation);
        std::vector<std::string> lines(logLines().begin() + static_cast<long>(before), logLines().end());
        // The two counts must add up to one, so a launch that logged both orientations fails even
        // though the right line is among them.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "main: Landscape") +
                      std::count(lines.begin(), lines.end(), "main: Portrait"),
                  1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1);
        Director::get().reset();
    }
}

TEST_F(AppDelegateTest, FirstStartWritesTheDefaultsAndLaterStartsWriteNothing) {
    auto& s = Settings::get();
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
    }
    // Despite its name, the key reads true after the first launch and still does after the second.
    EXPECT_TRUE(s.getBool(keys::isFirstTime));
    EXPECT_TRUE(s.getBool(keys::isSound));
    EXPECT_EQ(s.getInt(keys::getPosterTurnIndex), 1);

    // The player turned sound off and the posters moved on; the next start keeps both.
    s.setBool(keys::isSound, false);
    // Neither value equals its default (true and 1), so a second launch that wrote the defaults
    // again would be noticed.
    s.setInt(keys::getPosterTurnIndex, 4);
    Director::get().reset();
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
    }
    EXPECT_TRUE(s.getBool(keys::isFirstTime));
    EXPECT_FALSE(s.getBool(keys::isSound));
    EXPECT_EQ(s.getInt(keys::getPosterTurnIndex), 4);
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopAndPausesAllSound) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    audio().playBackgroundMusic("bg_donut_game_happyday.mp3", true);
    // This drops the recorded calls but not the state of the music, which still counts as playing
    // and can be paused below.
    audio().clear();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(Director::get().isAnimating());
    EXPECT_EQ(audio().musicState(), Music::Paused);
    EXPECT_EQ(audio().count("pauseAllEffects"), 1);
}

TEST_F(AppDelegateTest, ForegroundFollowsTheSoundSetting) {
    struct Case {
        const char* name;
        bool sound;
        bool musicPlaying;
        bool goesToBackgroundFirst;
        bool startsMusic;
        bool resumesMusic;
        Music after;
    };
    // The background paused the track: coming back resumes it where it stopped instead of
    // starting the song again from its beginning.
    const Case cases[] = {
        {"sound on, no music", true, false, false, true, false, Music::Playing},
        {"sound on, music playing", true, true, false, false, true, Music::Playing},
        {"sound on, back from the background", true, true, true, false, true, Music::Playing},
        {"sound on, stopped before the background", true, false, true, true, false, Music::Playing},
        {"sound off, back from the background", false, true, true, false, false, Music::Paused},
        {"sound off, no music", false, false, false, false, false, Music::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::get().setBool(keys::isSound, c.sound);
        // With the first start marked as done, launch leaves this case's sound choice alone
        // instead of writing the default.
        Settings::get().setBool(keys::isFirstTime, true);
        AppDelegate app;
        app.applicationDidFinishLaunching();
        // Whatever launch left playing is stopped, so musicPlaying alone decides how the case
        // begins.
        audio().stopBackgroundMusic();
        if (c.musicPlaying)
            audio().playBackgroundMusic("bg_donut_game_happyday.mp3", true);
        if (c.goesToBackgroundFirst)
            app.applicationDidEnterBackground();
        audio().clear();

        app.applicationWillEnterForeground();
        EXPECT_TRUE(Director::get().isAnimating());
        // At most one of the two calls is expected. Stopped music is started from its beginning, a
        // paused or already playing track gets a resume, and with sound off neither happens, so a
        // paused track stays paused.
        EXPECT_EQ(audio().count("playBackgroundMusic"), c.startsMusic ? 1 : 0);
        EXPECT_EQ(audio().count("resumeBackgroundMusic"), c.resumesMusic ? 1 : 0);
        if (c.startsMusic) {
            EXPECT_EQ(audio().musicFile(), "bg_donut_game_happyday.mp3");
            EXPECT_TRUE(audio().calls().back().loop);
        }
        EXPECT_EQ(audio().musicState(), c.after);
        EXPECT_EQ(audio().count("resumeAllEffects"), 0);
        Director::get().reset();
    }
}

TEST_F(AppDelegateTest, DestroyingTheApplicationEndsTheAudioEngine) {
    { AppDelegate app; }
    // The inner braces end the object's life before this check, and no launch is needed for the
    // call to be made.
    EXPECT_EQ(audio().count("end"), 1);
}

} // namespace
