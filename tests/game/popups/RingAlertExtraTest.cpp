/*
 * Drives the RingAlertExtra pop-ups through a PopupScreen on simulated time: a test opens a
 * variant, runs frames, taps buttons and then reads what is left behind. A pop-up reports its end
 * through the global RingIndex, which the screen takes on the following frame, stores in its
 * results and sets back to 0. Results are therefore checked one frame after the pop-up has gone.
 * The globals LevelNumber, indexScene and isAvail have to be set before a pop-up is opened,
 * because they decide its pictures, buttons and drawing order. Sounds, host calls and opened links
 * are read from recorders, which some tests clear after the opening animation so that only the
 * effects of a tap are counted.
 */
#include "tests/game/popups/PopupScreen.h"

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/nodes/Skeleton.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/popups/RingAlertExtra.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::TextureCache;
using engine::Vec2;
using testsupport::PopupScreen;
using testsupport::PopupTest;

// One frame at 60 frames a second. It is also the tolerance for moments that can fall between two
// frames.
constexpr double kFrame = 1.0 / 60;

// Compares texture objects, not pixels: the sprite must hold the very texture the cache keeps
// under this key. The check for a null texture comes first so that a sprite without a picture does
// not match a key that is not cached.
bool shows(const engine::Sprite* sprite, const std::string& picture) {
    return sprite && sprite->texture() && sprite->texture() == TextureCache::get().textureForKey(picture);
}

// Returned as a set, so a comparison does not depend on the order in which the pop-up created its
// buttons.
std::set<std::string> names(const std::vector<RingAlertExtra::Button>& buttons) {
    std::set<std::string> out;
    for (const auto& button : buttons)
        out.insert(button.sprite->name());
    return out;
}

// ---- Story intro and step finished: they end by themselves ----

TEST_F(PopupTest, CharacterPopupsEndByThemselves) {
    // At 60 frames a second 7.5 s is exactly 450 frames, while 6.857143 s is 411.4 frames, so that
    // result appears on frame 412.
    struct Case {
        int variant;
        int frames; // when the result is left: 7.5 s, and 6.857143 s rounded up to a frame
        int result;
    };
    const Case cases[] = {
        {RingAlertExtra::kStoryIntro, 450, kRingClosed},
        {RingAlertExtra::kStepFinished, 412, kRingNextStep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant);
        LevelNumber = 2;
        PopupScreen* screen = openScreen();
        RingAlertExtra* popup = screen->open(c.variant);
        EXPECT_EQ(popup->localZOrder(), 55);
        ASSERT_NE(popup->girl, nullptr);
        EXPECT_EQ(popup->girl->position(), Vec2(-300, -10));
        // Stops one frame short, at 449 or 411, to show that nothing is reported early. The single
        // frame after it must bring both the result and the removal of the pop-up.
        frames(c.frames - 1);
        EXPECT_EQ(RingIndex, 0);
        EXPECT_TRUE(screen->hasPopup());
        frames(1);
        EXPECT_EQ(RingIndex, c.result);
        EXPECT_FALSE(screen->hasPopup());
        // The pop-up only sets RingIndex; it takes one more frame until the screen has stored the
        // value and cleared the global.
        frames(1);
        EXPECT_EQ(screen->results, std::vector<int>{c.result});
        EXPECT_EQ(RingIndex, 0) << "the screen took the result";
        // Touch comes back only when the pop-up was simply closed. With kRingNextStep the screen
        // stays locked, as the game is moving on.
        EXPECT_EQ(screen->touch->isEnabled(), c.result == kRingClosed);
    }
}

TEST_F(PopupTest, StoryIntroShowsTheStepInTheGirlsBubble) {
    useSize(1080, 1920);
    LevelNumber = 3;
    PopupScreen* screen = openScreen();
    // Audio calls carry the director's time, which need not start at 0 in a test, so the opening
    // moment is kept to be subtracted later.
    const double opened = Director::get().time();
    RingAlertExtra* popup = screen->open(RingAlertExtra::kStoryIntro);
    // The layout is made for 768 x 1024. On 1080 x 1920 this gives sx = 1.40625 and sy = 1.875, so
    // positions stretch differently in x and y.
    const float sx = 1080.f / 768, sy = 1920.f / 1024;

    EXPECT_TRUE(shows(popup->dimmer, "black_screen.png"));
    EXPECT_EQ(popup->dimmer->opacity(), 180);
    EXPECT_TRUE(shows(popup->board, "story_board.png"));
    EXPECT_EQ(popup->board->parent(), popup->girl);
    EXPECT_TRUE(shows(popup->storyPicture, "story_3.png"));
    // Both axes of the girl use sx, which keeps her proportions although the screen is stretched
    // more in height than in width.
    EXPECT_FLOAT_EQ(popup->girl->scaleX(), sx);
    EXPECT_FLOAT_EQ(popup->girl->scaleY(), sx);
    EXPECT_EQ(popup->girl->currentAnimation(), "girl_smile");
    EXPECT_TRUE(popup->girl->isLooping());
    EXPECT_EQ(popup->board->scaleX(), 0);

    // At its fullest: the girl stands at 200 and the bubble is open.
    runFor(2.0);
    // In pixels she stands at 200 * 1.40625 = 281.25 and -10 * 1.875 = -18.75: x follows the width
    // and y the height.
    EXPECT_NEAR(popup->girl->position().x, 200 * sx, 0.01);
    EXPECT_NEAR(popup->girl->position().y, -10 * sy, 0.01);
    EXPECT_FLOAT_EQ(popup->board->scaleX(), 0.92f);
    EXPECT_FLOAT_EQ(popup->board->scaleY(), 0.92f);

    runFor(5.0);
    EXPECT_GT(popup->girl->position().x, 200 * sx) << "she runs off to the right";
    EXPECT_FLOAT_EQ(popup->board->scaleY(), 0) << "the bubble has closed";

    // The bubble pops open at 1 s and shut at 6 s.
    std::vector<double> pops;
    for (const auto& call : audio().calls())
        if (call.call == "playEffect" && call.file == "pop_up_close.mp3")
            pops.push_back(call.time - opened);
    ASSERT_EQ(pops.size(), 2u);
    EXPECT_NEAR(pops[0], 1.0, kFrame);
    EXPECT_NEAR(pops[1], 6.0, kFrame);
}

TEST_F(PopupTest, StepFinishedGirlClapsAndTheChildrenCheer) {
    PopupScreen* screen = openScreen();
    const double opened = Director::get().time();
    RingAlertExtra* popup = screen->open(RingAlertExtra::kStepFinished);
    EXPECT_EQ(popup->board, nullptr);
    // The clapping and the cheer start at 1.25 s. Looking at 1.2 s and again at 1.3 s puts that
    // moment between the two checks.
    runFor(1.2);
    EXPECT_EQ(popup->girl->currentAnimation(), "girl_smile");
    EXPECT_TRUE(audio().effectsPlayed().empty());
    runFor(0.1);
    EXPECT_EQ(popup->girl->currentAnimation(), "girl_clapping2");
    EXPECT_FALSE(popup->girl->isLooping());
    ASSERT_EQ(audio().effectsPlayed(), std::vector<std::string>{"cheer.mp3"});
    // Reads the latest audio call of any kind, so this holds only while nothing else is sent to
    // the audio within the 0.05 s after the cheer.
    EXPECT_NEAR(audio().calls().back().time - opened, 1.25, kFrame);
    EXPECT_NEAR(popup->girl->position().x, 25, 0.01);
}

// ---- Exit question and video offer: their buttons ----

// How a tap leaves things: the pop-up stays, closes (RingIndex 20 after 0.25 s), the main loop
// is told to finish, or the title screen replaces the scene.
enum class After { Stays, Closes, EndsApp, ToTitle };

// One tap and all its consequences. An indexScene of 0 stands for the title screen and 1 for a
// step; hostCalls is the complete list in order, so an extra call fails the case as well.
struct ButtonCase {
    const char* what;
    int variant;
    int indexScene;
    bool adAvailable;
    const char* button;
    std::vector<std::string> hostCalls;
    After after;
    bool stopsEffects;
};

TEST_F(PopupTest, ExitAndVideoButtons) {
    constexpr int kExit = RingAlertExtra::kExit, kVideo = RingAlertExtra::kVideoOffer;
    using enum After;
    // The host shows its interstitial and then closes the app.
    const std::vector<std::string> interstitial = {"setValueForCheckScreen", "loadAdmob"};
    // With an ad at hand, "yes" on the title screen must not end the director itself: the pop-up
    // stays while the host shows the ad. Without one the same button ends the app at once and
    // calls no host method.
    const ButtonCase cases[] = {
        {"title: yes, no ad", kExit, 0, false, "BT_Yes.png", {}, EndsApp, true},
        {"title: yes, ad", kExit, 0, true, "BT_Yes.png", interstitial, Stays, true},
        {"title: no", kExit, 0, false, "BT_No.png", {}, Closes, false},
        {"step: close", kExit, 1, false, "BT_Close.png", {}, Closes, false},
        {"step: exit now", kExit, 1, false, "BT_Exit_No_now.png", {}, ToTitle, true},
        {"step: rate us", kExit, 1, false, "BT_Exit_Rateus.png", {"showMoreApps"}, Stays, false},
        {"video: watch", kVideo, 1, false, "BT_video_ad.png", {"loadAdcolony_Reward"}, Closes, true},
        {"video: close", kVideo, 1, false, "BT_Close.png", {}, Closes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test, and the first one ends the director while the second expects
        // it to be running. Titles built are counted from zero in each case too, so everything has
        // to start over here.
        resetScreens();
        indexScene = c.indexScene;
        isAvail = c.adAvailable;
        PopupScreen* screen = openScreen();
        // Kept for its address only. The scene may already be destroyed when it is compared, so it
        // must not be dereferenced after the tap.
        const engine::Scene* screenScene = Director::get().runningScene();
        RingAlertExtra* popup = screen->open(c.variant);
        // Exit-now replaces the scene that owns the pop-up; it is kept here to read where it went.
        std::shared_ptr<engine::Node> keep = popup->shared_from_this();
        EXPECT_EQ(popup->localZOrder(), 101);
        // Lets the opening animation finish before the tap. The records are cleared after it, so
        // sounds and calls made while opening do not count towards the button.
        runFor(1.0);
        recordingHost().clear();
        audio().clear();

        tapItem(popup, c.button);
        // These are checked before any further time is run: host call, sound and the end of the
        // app belong to the tap itself, while closing and the change of scene are looked at later.
        EXPECT_EQ(recordingHost().names(), c.hostCalls);
        const auto played = audio().effectsPlayed();
        EXPECT_EQ(played, std::vector<std::string>{"button.mp3"});
        EXPECT_EQ(audio().count("stopAllEffects"), c.stopsEffects ? 1 : 0);
        EXPECT_EQ(Director::get().hasEnded(), c.after == After::EndsApp);
        if (c.after == After::ToTitle) {
            EXPECT_EQ(popup->position(), Vec2(50000, 50000)) << "out of sight until the title screen comes";
        }
        if (c.adAvailable) {
            EXPECT_FALSE(isAvail) << "the ad is used up";
            EXPECT_EQ(recordingHost().lastArgs("setValueForCheckScreen"),
                      std::vector<std::string>{"closeApp"});
        }
        if (c.hostCalls == std::vector<std::string>{"showMoreApps"}) {
            EXPECT_EQ(recordingHost().lastArgs("showMoreApps"), std::vector<std::string>{storePageLink});
        }

        // Just longer than the 0.25 s a closing pop-up waits, which leaves time for the screen to
        // take the result as well.
        runFor(0.3);
        if (c.after == After::Closes) {
            EXPECT_FALSE(screen->hasPopup());
            EXPECT_EQ(screen->results, std::vector<int>{kRingClosed});
            EXPECT_TRUE(screen->touch->isEnabled());
            EXPECT_EQ(AlertIndexEx, 0);
        } else if (c.after == After::ToTitle) {
            EXPECT_EQ(titleScreensBuilt(), 1);
            EXPECT_NE(Director::get().runningScene(), screenScene);
            EXPECT_EQ(AlertIndexEx, 0);
        } else {
            EXPECT_TRUE(screen->hasPopup()) << "the pop-up stays";
            EXPECT_TRUE(screen->results.empty());
        }
        // Guards the other outcomes: a button that closes, stays or ends the app must not build a
        // title screen along the way.
        if (c.after != After::ToTitle) {
            EXPECT_EQ(titleScreensBuilt(), 0);
        }
    }
}

TEST_F(PopupTest, ExitQuestionButtonsFollowWhereThePlayerIs) {
    struct Case {
        int indexScene;
        const char* board;
        std::set<std::string> buttons;
    };
    // The same variant gets a different board and different buttons: two on the title screen,
    // three within a step.
    const Case cases[] = {
        {0, "Alert_Exit2.png", {"BT_Yes.png", "BT_No.png"}},
        {1, "Alert_Exit.png", {"BT_Close.png", "BT_Exit_No_now.png", "BT_Exit_Rateus.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        indexScene = c.indexScene;
        RingAlertExtra* popup = openScreen()->open(RingAlertExtra::kExit);
        EXPECT_TRUE(shows(popup->board, c.board));
        EXPECT_EQ(names(popup->buttons), c.buttons);
        EXPECT_TRUE(logged("ex-init1"));
        EXPECT_TRUE(logged("ex-init2"));
        // It pops: 1.1 times its size at 0.2 s, back at 0.4 s.
        runFor(0.2);
        EXPECT_FLOAT_EQ(popup->board->scaleX(), 1.1f);
        runFor(0.2);
        EXPECT_FLOAT_EQ(popup->board->scaleX(), 1);
    }
}

// Once a button has started the closing, taps on the same button and on another one are both
// ignored. The counts of 1 cover all three taps, so neither a second ad request nor a second click
// sound can slip in.
TEST_F(PopupTest, ClosingButtonActsOnlyOnce) {
    RingAlertExtra* popup = openScreen()->open(RingAlertExtra::kVideoOffer);
    runFor(1.0);
    tapItem(popup, "BT_video_ad.png");
    tapItem(popup, "BT_video_ad.png");
    tapItem(popup, "BT_Close.png");
    EXPECT_EQ(recordingHost().count("loadAdcolony_Reward"), 1);
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1);
}

// A button acts as the finger comes down on it; the board between the buttons takes no tap.
TEST_F(PopupTest, ExitButtonsActOnThePress) {
    // Selects the three-button board used within a step, whose first button is the close button
    // pressed below.
    indexScene = 1;
    PopupScreen* screen = openScreen();
    RingAlertExtra* popup = screen->open(RingAlertExtra::kExit);
    runFor(1.0);
    tap(worldOf(popup->board));
    // Waits longer than a closing would take, so a pop-up wrongly set to close by the tap on the
    // board would be gone by now.
    runFor(0.3);
    EXPECT_TRUE(screen->hasPopup());
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 0);

    press(worldOf(popup->buttons[0].sprite)); // "BT_Close.png"
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1);
    runFor(0.3);
    EXPECT_FALSE(screen->hasPopup());
    EXPECT_EQ(screen->results, std::vector<int>{kRingClosed});
    // The finger is lifted only after the pop-up has gone, so the closing cannot have come from
    // the release.
    release();
}

// In step 4 the toppings and the eating sign lie at global z 1 and 2.
TEST_F(PopupTest, ExitAndVideoLieAboveStep4) {
    struct Case {
        int variant, level;
        float dimmerZ, boardZ;
    };
    // The exit question and the video offer rise to global z 2 in step 4 only; the exit question
    // in step 1 stays at 0. The story intro stays at 0 even in step 4.
    const Case cases[] = {
        {RingAlertExtra::kExit, 4, 2, 2},
        {RingAlertExtra::kExit, 1, 0, 0},
        {RingAlertExtra::kVideoOffer, 4, 2, 2},
        {RingAlertExtra::kStoryIntro, 4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " in step " << c.level);
        LevelNumber = c.level;
        indexScene = 1;
        RingAlertExtra* popup = openScreen()->open(c.variant);
        EXPECT_EQ(popup->dimmer->globalZOrder(), c.dimmerZ);
        EXPECT_EQ(popup->board->globalZOrder(), c.boardZ);
        for (const auto& button : popup->buttons)
            EXPECT_EQ(button.sprite->globalZOrder(), c.boardZ) << button.sprite->name();
    }
}

// What the player sees: a full-screen piece at global z 2, as step 4's toppings and eating sign.
TEST_F(PopupTest, InStep4TheExitQuestionIsDrawnAboveThePieces) {
    struct Case {
        int level;
        bool popupOnTop;
    };
    // In step 4 pop-up and piece share global z 2, and the pop-up's higher local order puts it on
    // top. In step 1 the pop-up has global z 0, so the piece at 2 covers it whatever the local
    // orders are.
    const Case cases[] = {{4, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.level);
        resetScreens();
        // A quarter of 768 x 1024 in each direction, which keeps the layout's proportions and
        // leaves few pixels to draw.
        useSize(192, 256);
        LevelNumber = c.level;
        indexScene = 1;
        PopupScreen* popupScreen = openScreen();
        auto* piece = popupScreen->addChild(engine::LayerColor::create({0, 200, 0}, 255));
        piece->setGlobalZOrder(2);
        RingAlertExtra* popup = popupScreen->open(RingAlertExtra::kExit);
        runFor(1.0);
        enableDrawing();
        frames(1);
        const engine::Image shot = screen();
        // World y grows upwards while picture rows count from the top, so y is turned over: with a
        // height of 256, world y 4 is read from row 251.
        auto at = [&shot](Vec2 world) { return shot.pixel(int(world.x), shot.height() - 1 - int(world.y)); };

        const auto corner = at({4, 4});
        const auto board = at(worldOf(popup->board) + Vec2(0, 20));
        const auto button = at(worldOf(popup->buttons[1].sprite)); // the orange exit button
        // The piece is pure green at 200 with no red. A green value below 100 therefore proves
        // darkening, and a high red value can only come from the pop-up.
        if (c.popupOnTop) {
            EXPECT_LT(corner[1], 100) << "the dimmer darkens the piece";
            EXPECT_GT(board[0], 200) << "the board's cream, not the piece's green";
            EXPECT_GT(button[0], 150) << "the exit button, not the piece";
        } else {
            for (const auto& px : {corner, board, button})
                EXPECT_TRUE(px[0] < 30 && px[1] > 180) << "the piece covers the pop-up";
        }
    }
}

// ---- Social links ----

TEST_F(PopupTest, SocialLinksOpenOnceTheBoardHasSprungIn) {
    // Pointers to the globals, in the order of linkButtons, so that index i names both a button
    // and the address it must open.
    const std::string* links[] = {&facebookPageLink, &twitterPageLink, &youtubeChannelLink,
                                  &privacyPolicyLink};
    PopupScreen* screen = openScreen();
    RingAlertExtra* popup = screen->open(RingAlertExtra::kSocial);
    EXPECT_EQ(popup->localZOrder(), 105);
    EXPECT_EQ(audio().effectsPlayed(), std::vector<std::string>{"popup_open.mp3"});

    // The spring-in lasts until 1.3 s. The tap falls at about 0.6 s, and the wait after it shows
    // that the tap is dropped and not kept for later.
    runFor(0.6);
    tap(worldOf(popup->linkButtons[0]));
    runFor(0.5);
    EXPECT_TRUE(openedUrls().empty()) << "ignored during the spring-in";
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 0);

    runFor(0.3); // sprung in at 1.3 s
    EXPECT_FLOAT_EQ(popup->board->scaleX(), 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "link " << i);
        const size_t before = openedUrls().size();
        tap(worldOf(popup->linkButtons[i]));
        // The listener goes off with the tap itself, before any frame runs, which is what makes
        // the next tap on the neighbouring button harmless. For the last link, (3 + 1) % 4 wraps
        // round to button 0.
        EXPECT_FALSE(popup->touchListener->isEnabled());
        tap(worldOf(popup->linkButtons[(i + 1) % 4])); // only the first button counts
        runFor(0.1);
        ASSERT_EQ(openedUrls().size(), before + 1);
        EXPECT_EQ(openedUrls().back(), *links[i]);
        // The listener comes back after the link has opened. The count is looked at again because
        // a delayed second opening would show up only now.
        runFor(0.3);
        EXPECT_TRUE(popup->touchListener->isEnabled());
        EXPECT_EQ(openedUrls().size(), before + 1);
    }
    EXPECT_TRUE(screen->hasPopup()) << "the links leave the pop-up open";
    EXPECT_TRUE(screen->results.empty());
}

TEST_F(PopupTest, SocialCloseIsIgnoredWhileTheBoardAnimates) {
    PopupScreen* screen = openScreen();
    RingAlertExtra* popup = screen->open(RingAlertExtra::kSocial);
    runFor(0.5);
    // At 0.5 s the board is still springing in. One second later it has settled, so the same
    // button can be tried again from a state of rest.
    tap(worldOf(popup->closeButton));
    runFor(1.0);
    EXPECT_TRUE(screen->hasPopup()) << "a tap during the spring-in does nothing";
    audio().clear();

    const double closing = Director::get().time();
    tap(worldOf(popup->closeButton));
    // Falls inside the first squeeze, which runs from 0.4 s to 0.9 s. Neither the close button nor
    // a link may react now, hence one button sound in all.
    runFor(0.6);
    tap(worldOf(popup->closeButton));
    tap(worldOf(popup->linkButtons[0]));
    EXPECT_EQ(audio().effectsPlayed(), std::vector<std::string>{"button.mp3"});
    EXPECT_TRUE(openedUrls().empty());

    // 0.4 s wait, two 0.5 s squeezes, then a 0.5 s fade of the hidden board: 1.9 s.
    while (screen->hasPopup() && Director::get().time() - closing < 3)
        frames(1);
    // 1.9 s is exactly 114 frames, so half a frame of tolerance accepts that frame and no other.
    EXPECT_NEAR(Director::get().time() - closing, 1.9, kFrame / 2);
    frames(1);
    EXPECT_EQ(screen->results, std::vector<int>{kRingClosed});
    EXPECT_TRUE(screen->touch->isEnabled());
}

TEST_F(PopupTest, PrivacyButtonBlinks) {
    RingAlertExtra* popup = openScreen()->open(RingAlertExtra::kSocial);
    ASSERT_EQ(popup->privacyBlink->parent(), popup->linkButtons[3]);
    EXPECT_FALSE(popup->privacyBlink->isVisible());
    // The blink picture starts hidden. Looks at 0.25, 0.45 and 0.65 s must find it shown, hidden
    // and shown again, which proves a repeating change and not a single appearance.
    runFor(0.25);
    EXPECT_TRUE(popup->privacyBlink->isVisible());
    runFor(0.2);
    EXPECT_FALSE(popup->privacyBlink->isVisible());
    runFor(0.2);
    EXPECT_TRUE(popup->privacyBlink->isVisible());
}

} // namespace
