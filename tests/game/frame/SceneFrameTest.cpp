/*
 * Checks what the four cooking steps share through SceneFrame: the menu bar, the drop-down, sound,
 * more games, home, the back key, the next button, praise and the guarded sound. The tests go in
 * through ScreenManager, wait out the fade and mostly the story intro too, then tap or set the
 * globals that the frame watches. Results come from the frame's fields and from the recorded audio
 * and host calls, which the tests clear just before the action they count. After a change of
 * screen the running layer has to be looked up again.
 */
#include "tests/support/GameTest.h"
#include "tests/support/SceneQueries.h"
#include "tests/support/Shots.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Settings.h"
#include "engine/system/Random.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/ads/MyAds.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/frame/SceneFrame.h"
#include "game/popups/RingAlertExtra.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "game/screens/Splash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using testsupport::childrenOf;
using testsupport::runningLayer;

using engine::Director;
using engine::MenuItemImage;
using engine::Vec2;

using Enter = void (*)();
// Slot 0 is empty so that steps 1 to 4 index the table directly; enter must never be given 0.
constexpr Enter kEnter[] = {nullptr, &ScreenManager::onDonut_Level1, &ScreenManager::onDonut_Level2,
                            &ScreenManager::onDonut_Level3, &ScreenManager::onDonut_Level4};

// The story intro walks in, talks and walks out in 7.5 s.
constexpr double kIntroSeconds = 9;

class SceneFrameTest : public testsupport::GameTest {
protected:
    // isDebug is a global, so it is reset here, where it happens even when an assertion has ended
    // the test early.
    void TearDown() override {
        isDebug = false;
        GameTest::TearDown();
    }

    // Enters step n through the navigation and waits out its 0.25 s fade.
    SceneFrame* enter(int step) {
        kEnter[step]();
        runFor(0.3);
        return frame();
    }
    // Enters step n, lets its story intro close by itself and the step's opening play until the
    // step gives touch to the child.
    SceneFrame* enterPastIntro(int step) {
        SceneFrame* f = enter(step);
        runFor(kIntroSeconds);
        // The intro's end alone is not enough, since touch may still be off during the step's
        // opening.
        waitForTouch(f);
        return f;
    }
    // A step may open with touch off while its first task plays (the dough arrives in step 2).
    void waitForTouch(SceneFrame* f) {
        // A limit of 900 frames, so a step that never opens touch cannot hang the run. Reaching it
        // is not a failure here; the caller's own checks have to notice.
        constexpr int kOpeningFrames = 15 * 60;
        for (int i = 0; i < kOpeningFrames && !f->touchListener->isEnabled(); ++i)
            frames(1);
    }

    // Looks up the running layer at each call, so after a change of step it gives the new frame,
    // while a pointer saved earlier still names the old one.
    static SceneFrame* frame() { return runningLayer<SceneFrame>(); }

    // The picture an item shows now.
    static std::shared_ptr<engine::Texture> shownPicture(MenuItemImage* item) {
        // The first visible child sprite counts as the picture; without one the result is null.
        for (auto* sprite : childrenOf<engine::Sprite>(item))
            if (sprite->isVisible())
                return sprite->texture();
        return nullptr;
    }
    static std::shared_ptr<engine::Texture> picture(const char* file) {
        // Tests compare this with shownPicture by pointer, which relies on the cache giving one
        // texture per file.
        return engine::TextureCache::get().addImage(file);
    }

    // Counts since the last audio clear, so a test either clears first or compares with a count
    // taken before.
    int clicks() { return audio().count("playEffect", "button.mp3"); }
};

// Runs its tests once for each step, with the step's number as the parameter.
class EveryStep : public SceneFrameTest, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Steps, EveryStep, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Step" + std::to_string(info.param); });

// For behaviour that step 4 does not share, such as the more-games button and a next button that
// starts hidden.
class StepsOneToThree : public SceneFrameTest, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Steps, StepsOneToThree, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Step" + std::to_string(info.param); });

// ---- Building ----

struct BuiltBar {
    int step;
    // The host calls expected first and in this order; later ones are not checked.
    std::vector<std::string> hostCalls;
    // The value that the global AdManage must have once the step is built.
    bool adManage;
    int menuZ;
    Vec2 next;
    // Covers both visible and enabled, which must agree at the start.
    bool nextShown;
    // False means that the step has a replay button instead; a step has one of the two, never
    // both.
    bool moreGames;
};
const BuiltBar kBuiltBars[] = {
    {1, {"showAd", "loadAdmob"}, false, 15, {700, 840}, false, true},
    {2, {"hideAd"}, true, 15, {710, 850}, false, true},
    {3, {"showAd", "loadAdmob"}, false, 15, {710, 850}, false, true},
    {4, {"hideAd"}, true, 14, {700, 960}, true, false},
};

TEST_F(SceneFrameTest, EachStepBuildsItsOwnMenuBar) {
    for (const auto& want : kBuiltBars) {
        SCOPED_TRACE(want.step);
        // Forgets the calls of the step before, so that this step's calls stand at the front of
        // the list.
        recordingHost().clear();
        SceneFrame* f = enter(want.step);
        ASSERT_NE(f, nullptr);

        // The banner calls come first, before the house-ad layer starts its own ticks.
        auto names = recordingHost().names();
        // Guards the range below, which would run past the end if fewer calls had been recorded.
        ASSERT_GE(names.size(), want.hostCalls.size());
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + want.hostCalls.size()),
                  want.hostCalls);
        EXPECT_EQ(AdManage, want.adManage);
        auto* ads = dynamic_cast<MyAds*>(f->getChildByTag(MyAds::kTag));
        ASSERT_NE(ads, nullptr);
        EXPECT_EQ(ads->localZOrder(), MyAds::kZOrder);

        EXPECT_EQ(f->menu->localZOrder(), want.menuZ);
        EXPECT_EQ(f->menu->position(), Vec2(0, 0));
        EXPECT_EQ(f->menuButton->position(), Vec2(68, 960));
        // Home and sound start hidden at the menu button's own place and leave it only when the
        // drop-down opens.
        EXPECT_EQ(f->homeButton->position(), Vec2(68, 960));
        EXPECT_EQ(f->soundButton->position(), Vec2(68, 960));
        EXPECT_FALSE(f->homeButton->isVisible());
        EXPECT_FALSE(f->soundButton->isVisible());
        EXPECT_EQ(f->nextButton->position(), want.next);
        EXPECT_EQ(f->nextButton->isVisible(), want.nextShown);
        EXPECT_EQ(f->nextButton->isEnabled(), want.nextShown);
        EXPECT_EQ(f->moreGameButton != nullptr, want.moreGames);
        EXPECT_EQ(f->replayButton != nullptr, !want.moreGames);
        if (f->moreGameButton) {
            EXPECT_EQ(f->moreGameButton->position(), Vec2(700, 960));
        }
        if (f->replayButton) {
            EXPECT_EQ(f->replayButton->position(), Vec2(700, 845));
        }
    }
}

TEST_F(SceneFrameTest, ButtonsScaleWithTheSmallerFactorAndStandAtScreenPoints) {
    // The factors are 1080 / 768 = 1.40625 and 1920 / 1024 = 1.875. Buttons take the smaller one
    // as their scale, but their places use each axis's own, so the menu button stands at (95.625,
    // 1800).
    useSize(1080, 1920);
    SceneFrame* f = enter(1);
    EXPECT_FLOAT_EQ(f->scaleMin, 1.40625f);
    EXPECT_FLOAT_EQ(f->menuButton->scale(), 1.40625f);
    EXPECT_FLOAT_EQ(f->menuButton->position().x, 68 * 1.40625f);
    EXPECT_FLOAT_EQ(f->menuButton->position().y, 960 * 1.875f);
    EXPECT_FLOAT_EQ(f->nextButton->position().y, 840 * 1.875f);
}

TEST_P(StepsOneToThree, DebugShowsAndEnablesTheNextButtonFromTheStart) {
    // Set before entering, because the check is about the state in which the button is built.
    isDebug = true;
    SceneFrame* f = enter(GetParam());
    EXPECT_TRUE(f->nextButton->isVisible());
    EXPECT_TRUE(f->nextButton->isEnabled());
}

TEST_P(EveryStep, StartsBehindTheStoryIntroAndTakesTouchWhenItCloses) {
    SceneFrame* f = enter(GetParam());
    auto popUps = childrenOf<RingAlertExtra>(f);
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]->variant, RingAlertExtra::kStoryIntro);
    EXPECT_EQ(popUps[0]->localZOrder(), 55);
    EXPECT_FALSE(f->touchListener->isEnabled());
    EXPECT_FALSE(f->menu->isEnabled());

    runFor(kIntroSeconds);
    EXPECT_TRUE(childrenOf<RingAlertExtra>(f).empty());
    waitForTouch(f);
    EXPECT_TRUE(f->touchListener->isEnabled());
    EXPECT_TRUE(f->menu->isEnabled());
    // Zero means that no request is left waiting from the closed intro.
    EXPECT_EQ(RingIndex, 0);
}

// ---- The drop-down ----

TEST_P(EveryStep, DropDownOpensAndClosesAndIgnoresASecondQuickTap) {
    const int step = GetParam();
    SceneFrame* f = enterPastIntro(step);
    // Steps 1 to 3 open to the right and step 4 downwards, 110 points per button: 68 + 110 = 178
    // and 68 + 220 = 288, or 960 - 110 = 850 and 960 - 220 = 740.
    const Vec2 homeOpen = step == 4 ? Vec2(68, 850) : Vec2(178, 960);
    const Vec2 soundOpen = step == 4 ? Vec2(68, 740) : Vec2(288, 960);
    const int before = clicks();

    tap({68, 960});
    // The flag changes with the tap itself, while the two buttons still need the time of the pulse
    // to arrive.
    EXPECT_TRUE(f->isMenuOpen);
    // Disabled for the length of the pulse, which is what makes the second tap go unheard.
    EXPECT_FALSE(f->menuButton->isEnabled());
    tap({68, 960}); // within the 0.2 s pulse: ignored
    runFor(0.25);
    // One click for two taps shows that the second did not even reach the button.
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_TRUE(f->isMenuOpen);
    EXPECT_TRUE(f->homeButton->isVisible());
    EXPECT_TRUE(f->soundButton->isVisible());
    EXPECT_EQ(f->homeButton->position(), homeOpen);
    EXPECT_EQ(f->soundButton->position(), soundOpen);
    EXPECT_TRUE(f->menuButton->isEnabled());
    EXPECT_TRUE(f->homeButton->isEnabled());
    EXPECT_TRUE(f->soundButton->isEnabled());
    EXPECT_FLOAT_EQ(f->menuButton->scale(), 1);

    tap({68, 960});
    EXPECT_FALSE(f->isMenuOpen);
    runFor(0.25);
    EXPECT_EQ(clicks(), before + 2);
    // Hidden again only after the way back, so that neither can be tapped underneath the menu
    // button.
    EXPECT_FALSE(f->homeButton->isVisible());
    EXPECT_FALSE(f->soundButton->isVisible());
    EXPECT_EQ(f->homeButton->position(), Vec2(68, 960));
    EXPECT_EQ(f->soundButton->position(), Vec2(68, 960));
}

TEST_F(SceneFrameTest, StepFourDropsDownByTheSmallerFactor) {
    useSize(1080, 1920);
    SceneFrame* f = enterPastIntro(4);
    tap(f->menuButton->position());
    runFor(0.25);
    EXPECT_FLOAT_EQ(f->homeButton->position().x, 68 * 1.40625f);
    // The start uses the height factor but the drop uses the smaller one: 1800 - 154.6875 =
    // 1645.3125 for home, and twice the drop, 1490.625, for sound.
    EXPECT_FLOAT_EQ(f->homeButton->position().y, 960 * 1.875f - 110 * 1.40625f);
    EXPECT_FLOAT_EQ(f->soundButton->position().y, 960 * 1.875f - 220 * 1.40625f);
}

// ---- Sound ----

struct SoundAtBuild {
    const char* name;
    bool isSound;
    // Whether music was running before the step was entered.
    bool musicAlreadyPlaying;
    int musicStarts;
    // With sound off one pause is expected even when no music plays, so the step pauses without
    // asking first.
    int musicPauses;
    float volume;
    const char* picture;
};
const SoundAtBuild kSoundAtBuild[] = {
    {"on", true, false, 1, 0, 1, "BT_Sound.png"},
    {"on, music already playing", true, true, 0, 0, 1, "BT_Sound.png"},
    {"off", false, false, 0, 1, 0, "BT_Mute.png"},
    {"off, music playing", false, true, 0, 1, 0, "BT_Mute.png"},
};

TEST_P(EveryStep, SoundCheckingFollowsThePersistedSetting) {
    for (const auto& c : kSoundAtBuild) {
        SCOPED_TRACE(c.name);
        // Ends the music of the row before, so each row starts from the state it names.
        audio().stopBackgroundMusic();
        if (c.musicAlreadyPlaying)
            audio().playBackgroundMusic("bg_donut_game_happyday.mp3", true);
        // Comes after the preparation, so that a start made by the test itself is not counted as
        // the step's.
        audio().clear();
        engine::Settings::get().setBool(keys::isSound, c.isSound);

        SceneFrame* f = enter(GetParam());
        EXPECT_EQ(audio().count("playBackgroundMusic", "bg_donut_game_happyday.mp3"), c.musicStarts);
        EXPECT_EQ(audio().count("pauseBackgroundMusic"), c.musicPauses);
        // Whatever played before, the music afterwards follows the setting alone.
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.isSound);
        EXPECT_FLOAT_EQ(audio().effectsVolume(), c.volume);
        EXPECT_EQ(shownPicture(f->soundButton), picture(c.picture));
    }
}

TEST_P(EveryStep, TheSoundButtonPausesAndResumesOrStartsTheMusic) {
    engine::Settings::get().setBool(keys::isSound, true);
    SceneFrame* f = enterPastIntro(GetParam());
    auto& settings = engine::Settings::get();
    tap({68, 960});
    runFor(0.25);
    // Read only once the drop-down is open, because the place differs between steps and is the
    // menu button's while closed.
    const Vec2 sound = f->soundButton->position();

    // On to off: paused, silent, muted picture, persisted.
    audio().clear();
    tap(sound);
    EXPECT_EQ(audio().count("pauseBackgroundMusic"), 1);
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 0);
    EXPECT_FALSE(settings.getBool(keys::isSound));
    EXPECT_EQ(shownPicture(f->soundButton), picture("BT_Mute.png"));
    // Paused and not stopped; the next tap depends on this difference to choose between resuming
    // and starting over.
    EXPECT_EQ(audio().musicState(), engine::MusicState::State::Paused);

    // Off to on with the music only paused: it resumes, nothing starts over.
    runFor(0.5);
    // Dropping the calls of the first tap lets the counts below speak for the second one only.
    audio().clear();
    tap(sound);
    EXPECT_EQ(audio().count("resumeBackgroundMusic"), 1);
    EXPECT_EQ(audio().count("playBackgroundMusic"), 0);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 1);
    EXPECT_TRUE(settings.getBool(keys::isSound));
    EXPECT_EQ(shownPicture(f->soundButton), picture("BT_Sound.png"));

    // Off, then on with no music at all: it starts from the beginning, looping.
    runFor(0.5);
    tap(sound);
    // Stops the music that the tap had only paused, so the next tap finds nothing to resume.
    audio().stopBackgroundMusic();
    runFor(0.5);
    audio().clear();
    tap(sound);
    EXPECT_EQ(audio().count("playBackgroundMusic", "bg_donut_game_happyday.mp3"), 1);
    ASSERT_FALSE(audio().calls().empty());
    bool looped = false;
    // The loop flag is kept in the recorded call and not in the count, so the call has to be
    // looked up.
    for (const auto& call : audio().calls())
        if (call.call == "playBackgroundMusic")
            looped = call.loop;
    EXPECT_TRUE(looped);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

// ---- More games, home, back key ----

TEST_P(StepsOneToThree, MoreGamesOpensTheDeveloperPageWithoutConnectionOrList) {
    struct Case {
        const char* name;
        bool connected;
        bool listLoaded;
    };
    // Each case lacks one of the two conditions, so either one missing must be enough to open the
    // page.
    for (Case c : {Case{"offline", false, true}, Case{"list never loaded", true, false}}) {
        SCOPED_TRACE(c.name);
        recordingHost().connected = c.connected;
        isLoadMoreGames = c.listLoaded;
        SceneFrame* f = enterPastIntro(GetParam());
        // Cleared after the intro, so that only what the tap causes is counted.
        recordingHost().clear();
        const int before = clicks();

        tap({700, 960});
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(recordingHost().count("showMoreApps"), 1);
        EXPECT_EQ(recordingHost().lastArgs("showMoreApps"), std::vector<std::string>{developerPageLink});
        // The list would carry tag 1001, so finding nothing there means that it stayed closed.
        EXPECT_EQ(f->getChildByTag(1001), nullptr);
        EXPECT_TRUE(f->touchListener->isEnabled());
    }
}

TEST_P(StepsOneToThree, MoreGamesOpensTheListOnceTheTitleScreenLoadedIt) {
    recordingHost().connected = true;
    isLoadMoreGames = true;
    isLoadedAllImageFromServer = 1; // the icons are in memory: the list opens without a request
    SceneFrame* f = enterPastIntro(GetParam());

    tap({700, 960});
    EXPECT_EQ(recordingHost().count("showMoreApps"), 0);
    EXPECT_EQ(AlertIndex_MoreGame, 200);
    auto* list = dynamic_cast<RingAlert_MoreGame*>(f->getChildByTag(1001));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->localZOrder(), 101);
    // The list covers the step and takes its input away; touch and menu are both off while it is
    // up.
    EXPECT_FALSE(f->touchListener->isEnabled());
    EXPECT_FALSE(f->menu->isEnabled());
}

TEST_P(EveryStep, BackKeyAsksToExitOnlyWhileTheMenuIsEnabled) {
    // Entered without waiting for the intro, because the first press must meet a disabled menu.
    SceneFrame* f = enter(GetParam());
    // The story intro is up and the menu disabled: nothing.
    const int before = clicks();
    backKey();
    EXPECT_EQ(clicks(), before);
    // The one pop-up is the intro itself; an exit question would make two.
    EXPECT_EQ(childrenOf<RingAlertExtra>(f).size(), 1u);

    runFor(kIntroSeconds);
    waitForTouch(f);
    backKey();
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(AlertIndexEx, RingAlertExtra::kExit);
    auto popUps = childrenOf<RingAlertExtra>(f);
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]->variant, RingAlertExtra::kExit);
    EXPECT_EQ(popUps[0]->localZOrder(), 101);
    EXPECT_FALSE(f->touchListener->isEnabled());
    EXPECT_FALSE(f->menu->isEnabled());

    // A second press while the question is up opens no second one.
    backKey();
    // The open question has disabled the menu, so the same rule that held behind the intro holds
    // here.
    EXPECT_EQ(childrenOf<RingAlertExtra>(f).size(), 1u);
}

TEST_P(EveryStep, HomeLeadsToTheTitleScreenButFromStepThreeToStepFour) {
    const int step = GetParam();
    SceneFrame* f = enterPastIntro(step);
    tap({68, 960});
    runFor(0.25);
    // Drops the click that opened the drop-down, so the home button's click must be the only one.
    audio().clear();
    tap(f->homeButton->position());
    EXPECT_EQ(audio().count("stopAllEffects"), 1);
    EXPECT_EQ(clicks(), 1);
    // Locked at once, so a second tap during the fade cannot start another change of screen.
    EXPECT_FALSE(f->menu->isEnabled());

    runFor(0.3);
    if (step == 3) {
        EXPECT_NE(runningLayer<Donut_Level4>(), nullptr);
        EXPECT_EQ(LevelNumber, 4);
    } else {
        EXPECT_NE(dynamic_cast<Splash*>(runningLayer()), nullptr);
    }
}

TEST_F(SceneFrameTest, ReplayBuildsStepFourAfresh) {
    SceneFrame* first = enterPastIntro(4);
    audio().clear();
    tap(first->replayButton->position());
    EXPECT_EQ(audio().count("stopAllEffects"), 1);
    EXPECT_EQ(clicks(), 1);
    runFor(0.3);
    auto* again = runningLayer<Donut_Level4>();
    ASSERT_NE(again, nullptr);
    // Only the addresses are compared; the first layer's scene has been replaced, so the pointer
    // is not followed.
    EXPECT_NE(static_cast<SceneFrame*>(again), first);
}

// ---- The pop-up check and the next button ----

TEST_P(EveryStep, CheckScheduleTakesTwentyAndTwentyOne) {
    const int step = GetParam();
    SceneFrame* f = enterPastIntro(step);

    f->TouchStatus(false);
    // The step looks at this global as frames pass. Taking 20 gives touch and menu back and sets
    // it to 0, so the request is handled once.
    RingIndex = 20;
    frames(1);
    EXPECT_EQ(RingIndex, 0);
    EXPECT_TRUE(f->touchListener->isEnabled());
    EXPECT_TRUE(f->menu->isEnabled());

    RingIndex = 21;
    frames(1);
    // The change of step fades like any other entry, so the new frame is looked up only after this
    // wait.
    runFor(0.3);
    if (step < 4) {
        EXPECT_EQ(RingIndex, 0);
        EXPECT_EQ(LevelNumber, step + 1);
        EXPECT_NE(frame(), f);
        EXPECT_EQ(frame()->setup.step, step + 1);
    } else {
        // Step 4 ends through its own camera button, never through 21.
        EXPECT_EQ(RingIndex, 21);
        EXPECT_EQ(frame(), f);
    }
}

TEST_P(StepsOneToThree, NextButtonLeadsOnAfterItsPress) {
    const int step = GetParam();
    // Makes the next button usable from the start, so the step's task need not be played through.
    isDebug = true;
    SceneFrame* f = enterPastIntro(step);
    audio().clear();
    tap(f->nextButton->position());
    EXPECT_EQ(audio().count("stopAllEffects"), 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(f->touchListener->isEnabled());
    // No pop-up yet: it comes only after the button's press has played out.
    EXPECT_TRUE(childrenOf<RingAlertExtra>(f).empty());

    // Long enough for the press to finish and for a pop-up to open.
    runFor(0.45);
    if (step == 2) {
        // Straight on to step 3, without a pop-up.
        runFor(0.3);
        EXPECT_EQ(frame()->setup.step, 3);
        return;
    }
    auto popUps = childrenOf<RingAlertExtra>(f);
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]->variant, RingAlertExtra::kStepFinished);
    EXPECT_EQ(popUps[0]->localZOrder(), 55);
    EXPECT_FALSE(f->menu->isEnabled());
}

TEST_P(EveryStep, NextWaitKindsOfNoStepDoNothing) {
    const int step = GetParam();
    SceneFrame* f = enterPastIntro(step);
    // These three mean nothing in any step. Step 4 is also given 2 and 3, and the other steps 11.
    std::vector<int> kinds = {0, 4, 99};
    if (step == 4)
        kinds.insert(kinds.end(), {2, 3});
    else
        kinds.push_back(11);
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        f->Next_Wait(kind);
        runFor(0.3);
        EXPECT_EQ(frame(), f);
        EXPECT_TRUE(childrenOf<RingAlertExtra>(f).empty());
        // An unknown kind must not take touch away, or the child would be stuck in the step.
        EXPECT_TRUE(f->touchListener->isEnabled());
    }
}

TEST_F(SceneFrameTest, OnlyStepOneStopsTheNextButtonsPulseWhenPressed) {
    isDebug = true;
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        SceneFrame* f = enterPastIntro(step);
        // Counted right after the tap, while the press is still running.
        tap(f->nextButton->position());
        // The pulse and the press: two actions, or the press alone.
        EXPECT_EQ(f->nextButton->numberOfRunningActions(), step == 1 ? 1 : 2);
    }
}

// ---- The hand, praise and the guarded sound ----

TEST_F(SceneFrameTest, ArrowMoveSwaysOrBobsOrHoldsStill) {
    useSize(1536, 1024); // scaleX 2: the sway scales, the bob does not
    SceneFrame* f = enter(1);
    auto* hand = f->addChild(engine::Sprite::create("Indication_Hand.png"));
    hand->setVisible(false);
    const Vec2 at{400, 500};

    struct Case {
        int mode;
        double step;
        std::vector<Vec2> path; // where the hand is after each step, repeating
    };
    // Mode 1 sways 60 design points to each side, here 120 with the width factor 2, so x runs 280,
    // 400, 520, 400. Mode 2 bobs 10 points whatever the size. Modes 0 and 3 stay where they were
    // put.
    const Case cases[] = {
        {1, 0.3, {{280, 500}, {400, 500}, {520, 500}, {400, 500}, {280, 500}}},
        {2, 0.2, {{400, 490}, {400, 500}, {400, 510}, {400, 490}}},
        {0, 0.3, {{400, 500}, {400, 500}}},
        {3, 0.3, {{400, 500}, {400, 500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A hand already moving elsewhere is taken over.
        hand->setPosition(10, 10);
        f->ArrowMove(hand, {10, 10}, 0, 1);
        runFor(0.1);

        f->ArrowMove(hand, at, 210, c.mode);
        EXPECT_TRUE(hand->isVisible());
        // The hand jumps to its place at once; the movement starts from there.
        EXPECT_EQ(hand->position(), at);
        EXPECT_FLOAT_EQ(hand->rotation(), 210);
        for (Vec2 p : c.path) {
            runFor(c.step);
            EXPECT_NEAR(hand->position().x, p.x, 0.01);
            EXPECT_NEAR(hand->position().y, p.y, 0.01);
        }
    }
}

TEST_F(SceneFrameTest, PraiseIsAlwaysOneOfTheNineVoices) {
    const std::set<std::string> voices = {"awesome.mp3",           "fabuslous.mp3",    "fantastic.mp3",
                                          "have_so_much_funn.mp3", "impressive.mp3",   "nicework.mp3",
                                          "perfect-04.mp3",        "thank_kindly.mp3", "woderful.mp3"};
    SceneFrame* f = enter(1);
    audio().clear();
    std::set<std::string> heard;
    // Seeding before each pick makes the run repeatable, and 300 seeds give each of the nine
    // voices its turn.
    for (uint32_t seed = 0; seed < 300; ++seed) {
        engine::seedRandom(seed);
        f->onFeedBackSound();
    }
    for (const auto& file : audio().effectsPlayed())
        heard.insert(file);
    EXPECT_EQ(audio().count("playEffect"), 300);
    // Equality works both ways: no voice is missing and no other file was played.
    EXPECT_EQ(heard, voices);
    for (const auto& call : audio().calls()) {
        EXPECT_FALSE(call.loop);
        EXPECT_FLOAT_EQ(call.pitch, 1);
        EXPECT_FLOAT_EQ(call.pan, 0);
        EXPECT_FLOAT_EQ(call.gain, 1);
    }
}

struct Guard {
    int step;
    const char* sound;
    // How long the guard stays up after a sound, in seconds.
    double delay;
};
const Guard kGuards[] = {
    {1, "tower_plane_fly.mp3", 0.6},
    {2, "roll_dough.mp3", 0.3},
    {3, "roll_dough.mp3", 0.3},
    {4, "scrubber.mp3", 0.6},
};

TEST_F(SceneFrameTest, TheGuardedSoundDoesNotRestartWithinItsDelay) {
    for (const auto& g : kGuards) {
        SCOPED_TRACE(g.step);
        SceneFrame* f = enterPastIntro(g.step);
        audio().clear();

        // As the steps' touch handlers do while a finger keeps moving: every frame, if clear.
        for (int i = 0; i < 60; ++i) {
            // The guard is read by the caller and not left to soapSound, as the handlers must do.
            if (!f->soundVar)
                f->soapSound(1);
            frames(1);
        }
        // Sixty frames are about a second. A delay of 0.6 s lets sounds start at 0 and 0.6, which
        // is 2; a delay of 0.3 s at 0, 0.3, 0.6 and 0.9, which is 4.
        const int expected = g.delay == 0.6 ? 2 : 4;
        EXPECT_EQ(audio().count("playEffect", g.sound), expected);
        // The same number without a file name shows that no other effect sounded.
        EXPECT_EQ(audio().count("playEffect"), expected);

        // Kind 0 starts the guard in silence.
        runFor(1);
        audio().clear();
        f->soapSound(0);
        EXPECT_TRUE(f->soundVar);
        // Looks 0.05 s before the end of the delay and then 0.05 s after it, which leaves room for
        // the length of a frame.
        runFor(g.delay - 0.05);
        EXPECT_TRUE(f->soundVar);
        runFor(0.1);
        EXPECT_FALSE(f->soundVar);
        EXPECT_EQ(audio().count("playEffect"), 0);
    }
}

// ---- A picture to look at ----

TEST_F(SceneFrameTest, ScreenshotOfStepOneWithTheMenuOpen) {
    const std::string dir = testsupport::shotsFolder();
    if (dir.empty())
        GTEST_SKIP() << "set DK_SHOTS=dir to write the screenshot";
    // As the app starts on a portrait phone, sound on.
    deviceOrientation = 2;
    engine::Settings::get().setBool(keys::isSound, true);
    SceneFrame* f = enterPastIntro(1);
    tap(f->menuButton->position());
    // Lets the drop-down finish, so that the picture shows home and sound at rest.
    runFor(0.25);
    EXPECT_TRUE(shootScreen(dir, "frame_step1_menu"));
}

} // namespace
