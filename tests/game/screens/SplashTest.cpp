/*
 * Drives the title screen frame by frame and checks what it shows, plays, requests and hands to
 * the host. A test sets the stored settings, globals and server routes first, since the build
 * reads them, then calls open() and steps with finishLoading() or untilPlayEnabled() until the
 * screen takes taps. Screen, pop-ups and tests share globals such as RingIndex and
 * isWebPosterLoaded, which several tests write themselves to play the part of a pop-up. Game time
 * moves only with the frames, while transfers from the loopback server take real time and have to
 * be waited for.
 */
#include "tests/support/GameTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SceneQueries.h"
#include "tests/support/Shots.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Skeleton.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"
#include "game/app/ScreenManager.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/popups/RingAlertExtra.h"
#include "game/promo/Feeds.h"
#include "game/promo/RingAlert.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "game/screens/Splash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using testsupport::childOf;

using engine::Director;
using engine::Vec2;
using testsupport::LoopbackHttpServer;
using testsupport::Reply;

// Looks at direct children only, and a class derived from T counts as well. Tests compare counts
// because the unseen list and the one opened by a tap are of the same type.
template <class T>
int countChildren(engine::Node* parent) {
    int n = 0;
    for (auto& child : parent->children())
        n += dynamic_cast<T*>(child.get()) != nullptr;
    return n;
}

// Encodes a real PNG with every byte of its pixels at 200, so the screen's own decoder has to read
// it. The size is multiplied as int before the cast: 700 x 940 x 4 is 2,632,000, well within
// range.
std::string pngBody(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 200);
    auto png = engine::Image(width, height, std::move(rgba)).encode(engine::ImageFormat::Png);
    return {png.begin(), png.end()};
}

class SplashTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The host is a global that outlives the test, so the old value is kept here and put back
        // in TearDown.
        savedHost_ = promoServiceHost;
        promoServiceHost = server_.url("");
        // The feeds write ICON/poster.png with a slash of their own. With the host's last slash
        // left in place, the link would get two in a row and miss the route.
        if (!promoServiceHost.empty() && promoServiceHost.back() == '/')
            promoServiceHost.pop_back();
        engine::Settings::get().setBool(keys::isSound, true);
    }
    void TearDown() override {
        // The screen goes first, while the client and the texture cache it uses are still there.
        // The host is restored only after the client is shut down.
        Director::get().reset();
        // Drops what is still in flight, stalled feeds included.
        engine::HttpClient::get().shutdown();
        engine::TextureCache::get().removeAllTextures();
        promoServiceHost = savedHost_;
        GameTest::TearDown();
    }

    // The title screen as the app opens on it.
    Splash* open(bool connected = false) {
        // Set before the build, because the screen decides there whether to add the pop-ups and
        // ask for feeds.
        recordingHost().connected = connected;
        ScreenManager::onSplash();
        frames(1);
        return splash();
    }
    // Gives null once another screen is running, so comparing it with the opened screen shows
    // whether a tap has led away from the title.
    static Splash* splash() { return childOf<Splash>(Director::get().runningScene()); }

    // Steps until the overlay is gone; the game time it took.
    double finishLoading(Splash* s) {
        // open() has already run one frame of the loading, so the start is moved back by one. The
        // returned time is therefore right only when this is called straight after open().
        const double start = Director::get().time() - kFrame;
        for (int i = 0; i < 2000 && s->loadingLayer; ++i)
            frames(1);
        // A fatal assertion is not possible in a function that returns a value, so a stuck overlay
        // is reported here and the test goes on.
        EXPECT_EQ(s->loadingLayer, nullptr);
        return Director::get().time() - start;
    }
    // Until the moment play comes alive.
    void untilPlayEnabled(Splash* s) {
        // The 600 frames below then have to cover only the animation after the overlay, not the
        // loading itself.
        finishLoading(s);
        for (int i = 0; i < 600 && !s->playEnabled; ++i)
            frames(1);
        // A failure here leaves only this helper. The calling test carries on with a play button
        // that is still dead.
        ASSERT_TRUE(s->playEnabled);
    }

    // The numbers are layout coordinates; screen() turns them into a point of the current window,
    // so the tap hits play at any size.
    Vec2 playPoint(const Splash* s) const { return s->screen(377, 415); }

    // Pumps the director until no request is in flight. Transfers take real time: each frame
    // gives the loopback server a millisecond, and the bound only keeps a broken test from hanging.
    void waitForHttp() {
        // Not for tests with a stalled route: such a request stays pending, so the loop would use
        // up its rounds and the assertion below would fail. Those tests use waitUntil().
        for (int i = 0; i < 30000 && engine::HttpClient::get().pending() > 0; ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(engine::HttpClient::get().pending(), 0u);
    }

    // Feeds name their links as ICON/path: ICON stands for the test server.
    std::string onServer(std::string body) const {
        // Every search starts at the beginning again, so the host itself must not contain the
        // word, or the loop would not end. The 4 is the length of ICON.
        for (size_t at; (at = body.find("ICON")) != std::string::npos;)
            body.replace(at, 4, promoServiceHost);
        return body;
    }

    // Used to show that an answer which failed, or came too late, was not written to disk.
    bool feedSaved() const { return std::filesystem::exists(writablePath() + promo::kNewGameFile); }

    // Pumps the director while the loopback server answers, until `done` holds.
    void waitUntil(const std::function<bool()>& done) {
        // The condition is asked before each round and once more in the assertion, so it must give
        // the same answer when repeated and change nothing.
        for (int i = 0; i < 30000 && !done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }

    // The poster of turn 1 is served; the game list's feed hangs, so the unseen list answers
    // only when the test makes it fail.
    void serveThePosterOnly() {
        // Both orientations name the same picture, so the poster does not depend on the shape of
        // the window.
        server_.route("/webservice/api/banner/28",
                      {200,
                       onServer(R"({"banner1":[{"bannerlandscape":"ICON/poster.png",)"
                                R"("bannerportrait":"ICON/poster.png",)"
                                R"("ituneslink":"market://details?id=poster"}]})"),
                       "application/json"});
        server_.route("/poster.png", {200, pngBody(700, 940), "image/png"});
        server_.stall("/webservice/api/moregames/28");
    }

    // The unseen list gets a feed that is no list: it gives up and writes 20 and poster state 2.
    static void failTheUnseenList(Splash* s) {
        // The answer is handed straight to the list's handler, so the test picks the moment of the
        // failure instead of waiting for the network.
        RingAlert_MoreGame* list = childOf<RingAlert_MoreGame>(s);
        ASSERT_NE(list, nullptr);
        // Scale 0 tells the unseen list from one opened by a tap.
        ASSERT_EQ(list->scale(), 0);
        engine::HttpResponse busy;
        // The status is a success on purpose: the list has to give up because of the body, not
        // because of the code.
        busy.status = 200;
        const std::string page = "<html>busy</html>";
        busy.body.assign(page.begin(), page.end());
        list->writeFileFromRequest(busy, promo::kGameListFile);
        // No frame has run since the call, so the title has not yet consumed the value. The list
        // has already left the screen, and its pointer must not be used any more.
        ASSERT_EQ(RingIndex, kRingClosed);
        ASSERT_EQ(childOf<RingAlert_MoreGame>(s), nullptr);
    }

    // True only if both are off. With one of them still on, buttons or play could react, so that
    // does not count as off.
    static bool touchIsOff(const Splash* s) {
        return !s->menu->isEnabled() && !s->touchListener->isEnabled();
    }

    // Lives as long as the fixture: it is there before SetUp asks for its address and goes only
    // after TearDown has shut the client down.
    LoopbackHttpServer server_;
    std::string savedHost_;
};

// ---- Loading overlay and the title animation ----

TEST_F(SplashTest, LoadingLastsAThousandTicksOfAHundredthAndThenTheTitleDropsIn) {
    Splash* s = open();
    ASSERT_NE(s->loadingLayer, nullptr);
    EXPECT_FALSE(s->touchListener->isEnabled());
    EXPECT_FALSE(s->menu->isEnabled());
    // Read during loading, when the title still waits above its final place: it starts at 1500 and
    // comes to rest at 612, both times scaleY.
    const float titleStart = s->title->position().y;
    EXPECT_FLOAT_EQ(titleStart, 1500 * s->scaleY);

    // A thousand ticks of 0.01 s make 10 s. The tolerance leaves room for ticks that fall between
    // two frames.
    EXPECT_NEAR(finishLoading(s), 10.0, 0.05);
    EXPECT_EQ(s->loadingCounter, Splash::kLoadingTicks);
    // The ticking has to end with the overlay, otherwise the counter would run on past its limit.
    EXPECT_FALSE(s->isScheduled("updateLines"));

    // The title and the girl are in place 2 s after the overlay. The buttons and a live play
    // button are checked 1.6 s later, at 3.6 s.
    runFor(2.0);
    EXPECT_NEAR(s->title->position().y, 612 * s->scaleY, 0.5);
    EXPECT_NEAR(s->girl->position().x, 265 * s->scaleX, 0.5);
    runFor(1.6);
    EXPECT_NEAR(s->soundButton->position().y, 115 * s->scaleY, 0.5);
    EXPECT_NEAR(s->rateUsButton->position().y, 85 * s->scaleY, 0.5);
    EXPECT_EQ(s->infoButton->opacity(), 255);
    EXPECT_TRUE(s->playEnabled);
    EXPECT_TRUE(s->touchListener->isEnabled());
    EXPECT_NE(childOf<engine::ParticleSystem>(s->play), nullptr);
}

TEST_F(SplashTest, LoadingCuesSoundAtTheirTimesFromTheBuild) {
    // Taken before open(), because the cues count from the build and the first one is due at 0.
    const double built = Director::get().time();
    open();
    // Long enough for the last cue at 8.10 s and still within the ten seconds of loading, so no
    // sound of the finished title mixes in.
    runFor(9);
    // Cue number i is due at first + i * every. The sixth woosh, for example, comes at 5.10 + 5 *
    // 0.5 = 7.60 s. With a count of 1 the interval plays no part.
    struct Expected {
        const char* file;
        double first;
        int count;
        double every;
    };
    const Expected cues[] = {
        {"main panel tap.mp3", 0.0, 9, 0.41},
        {"cake_tap.mp3", 3.68, 1, 0},
        {"item go woosh.mp3", 5.10, 6, 0.5},
        {"Char_jump.mp3", 8.10, 1, 0},
    };
    // Keeps only the effect calls for this file, in the order they were recorded, so other sounds
    // in between do not shift the numbering.
    auto timesOf = [this](const char* file) {
        std::vector<double> times;
        for (const auto& r : audio().calls())
            if (r.call == "playEffect" && r.file == file)
                times.push_back(r.time);
        return times;
    };
    for (const auto& cue : cues) {
        SCOPED_TRACE(cue.file);
        const auto times = timesOf(cue.file);
        // Fatal, because the loop below indexes the times by the expected count.
        ASSERT_EQ(times.size(), static_cast<size_t>(cue.count));
        for (int i = 0; i < cue.count; ++i)
            EXPECT_NEAR(times[i] - built, cue.first + i * cue.every, 1.5 * kFrame) << "cue " << i;
    }
}

// ---- Play ----

TEST_F(SplashTest, PlayIsIgnoredDuringLoadingAndInTheFirstSecondsAfterIt) {
    Splash* s = open();
    runFor(5);
    tap(playPoint(s));
    finishLoading(s);
    // In place and full size, but not yet alive.
    runFor(3.0);
    // Shows that the button is really there to be hit, so the tap below is ignored because play is
    // not alive and not because it misses.
    ASSERT_NEAR(s->play->scale(), s->scaleMin, 0.15f * s->scaleMin);
    tap(playPoint(s));
    EXPECT_TRUE(isSplash);
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 0);
    // Longer than the second that lies between a tap on play and step 1, so a start that had been
    // accepted would show by now.
    runFor(2);
    EXPECT_EQ(LevelNumber, 0);
}

TEST_F(SplashTest, PlayLeadsToStepOneOneSecondLaterAndASecondTapIsIgnored) {
    Splash* s = open();
    untilPlayEnabled(s);
    // A poster on screen goes with the first tap.
    s->addChild(engine::Node::create(), 102, Splash::kPosterTag);

    tap(playPoint(s));
    tap(playPoint(s));
    EXPECT_FALSE(isSplash);
    EXPECT_EQ(s->getChildByTag(Splash::kPosterTag), nullptr);
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1);
    // Written after the taps as a marker: it must stay 1 through the waiting second and become 3
    // only with the jump to step 1.
    isWebPosterLoaded = 1;

    // The first tap's frame and the three after it count towards the second.
    runFor(1.0 - 5 * kFrame);
    // Four frames for the taps and a second less five frames make one frame short of a second. The
    // two frames below step over the mark.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_EQ(isWebPosterLoaded, 1);
    frames(2);
    EXPECT_EQ(LevelNumber, 1);
    EXPECT_EQ(isWebPosterLoaded, 3);
    // Gives the change of scene time to finish before the new screen is looked for.
    runFor(0.5);
    EXPECT_NE(childOf<Donut_Level1>(Director::get().runningScene()), nullptr);
}

// ---- Back key ----

TEST_F(SplashTest, BackKeyAsksToExitOnlyOncePlayIsAlive) {
    Splash* s = open();
    runFor(2);
    backKey();
    finishLoading(s);
    backKey();
    // One check for both early presses, during loading and right after it. The host call serves as
    // the sign that the exit question was started.
    EXPECT_EQ(recordingHost().count("isAvailAd"), 0);
    EXPECT_EQ(childOf<RingAlertExtra>(s), nullptr);

    untilPlayEnabled(s);
    backKey();
    EXPECT_EQ(recordingHost().count("isAvailAd"), 1);
    EXPECT_EQ(AlertIndexEx, RingAlertExtra::kExit);
    auto* exit = childOf<RingAlertExtra>(s);
    ASSERT_NE(exit, nullptr);
    // One below the poster's 102, so a poster that arrives later lies over the question.
    EXPECT_EQ(exit->localZOrder(), 101);
    EXPECT_FALSE(s->menu->isEnabled());
    // A second press while the question is open does not ask again.
    backKey();
    EXPECT_EQ(recordingHost().count("isAvailAd"), 1);
}

TEST_F(SplashTest, AClosedPopUpGivesTouchBackOnTheNextFrame) {
    Splash* s = open();
    untilPlayEnabled(s);
    // No pop-up is made here. Touch off and the closed value are the traces one leaves, and the
    // title must clear the value and switch touch on within a frame.
    s->TouchStatus(false);
    RingIndex = kRingClosed;
    frames(1);
    EXPECT_EQ(RingIndex, 0);
    EXPECT_TRUE(s->menu->isEnabled());
    EXPECT_TRUE(s->touchListener->isEnabled());
}

// A poster can come in over the open exit question (its picture takes its time) and be closed
// first. Touch stays off until the question is answered too: "No" lies over the play button.
TEST_F(SplashTest, APosterClosedOverTheExitQuestionLeavesTouchOffUntilItIsAnswered) {
    Splash* s = open();
    untilPlayEnabled(s);
    backKey();
    auto* exit = childOf<RingAlertExtra>(s);
    ASSERT_NE(exit, nullptr);
    isWebPosterLoaded = 2;
    RingIndex = kRingClosed;
    frames(1);
    EXPECT_FALSE(s->menu->isEnabled());
    EXPECT_FALSE(s->touchListener->isEnabled());

    // The exit pop-up keeps its buttons in a list, so "No" is found by the name of its picture.
    engine::Sprite* no = nullptr;
    for (const auto& button : exit->buttons)
        if (button.sprite->name() == "BT_No.png")
            no = button.sprite;
    ASSERT_NE(no, nullptr);
    // The middle of the button in its own coordinates, turned into a point of the screen where a
    // tap can be placed.
    const Vec2 noPoint = no->convertToWorldSpace({no->contentSize().width / 2, no->contentSize().height / 2});
    // The test means something only if the two overlap; without that, the tap could not start the
    // game in any case.
    ASSERT_TRUE(s->play->boundingBox().containsPoint(noPoint));
    tap(noPoint);
    // Leaves more than the one second a wrongly started game would need to reach step 1.
    runFor(2);
    EXPECT_EQ(childOf<RingAlertExtra>(s), nullptr);
    EXPECT_EQ(splash(), s) << "the tap that answered the question started the game";
    EXPECT_TRUE(s->menu->isEnabled());
    EXPECT_TRUE(s->touchListener->isEnabled());
}

// The unseen list can give up at any time, also while the poster lies over the screen: its 20 and
// its poster state must not bring the title's touch back under the poster.
TEST_F(SplashTest, TheListFailingUnderAShownPosterLeavesTouchOffAndATapOpensOnlyThePoster) {
    serveThePosterOnly();
    Splash* s = open(true);
    auto* poster = dynamic_cast<RingAlert*>(s->getChildByTag(Splash::kPosterTag));
    ASSERT_NE(poster, nullptr);
    // Waits for the poster alone, since the stalled game list keeps a request pending throughout.
    waitUntil([&] { return poster->isShown(); });
    untilPlayEnabled(s);
    runFor(1);
    ASSERT_TRUE(touchIsOff(s));

    failTheUnseenList(s);
    frames(2);
    EXPECT_TRUE(touchIsOff(s));

    // Play lies under the poster.
    ASSERT_TRUE(poster->poster->boundingBox().containsPoint(playPoint(s)));
    tap(playPoint(s));
    EXPECT_EQ(recordingHost().lastArgs("showMoreApps"),
              std::vector<std::string>{"market://details?id=poster"});
    // The tap must open the poster's link once and reach nothing beneath it.
    EXPECT_EQ(recordingHost().count("showMoreApps"), 1);
    backKey();
    // Past the second between play and step 1, so a game started under the poster would have left
    // the title by now.
    runFor(1.5);
    EXPECT_TRUE(isSplash);
    EXPECT_EQ(splash(), s) << "the tap on the poster started the game too";
    EXPECT_EQ(childOf<RingAlertExtra>(s), nullptr) << "the back key under the poster asked to exit";

    // Once the poster is closed touch comes back.
    tap(poster->poster->convertToWorldSpace(poster->closeButton->position()));
    runFor(1.5);
    EXPECT_EQ(s->getChildByTag(Splash::kPosterTag), nullptr);
    EXPECT_TRUE(s->menu->isEnabled());
    EXPECT_TRUE(s->touchListener->isEnabled());
}

// Between the tap on play and step 1 the unseen list may still answer (an icon, or its feed
// failing): nothing brings touch back, so a second tap does nothing.
TEST_F(SplashTest, AnAnswerOfTheUnseenListBetweenPlayAndStepOneLeavesTouchOff) {
    serveThePosterOnly();
    // Replaces the helper's route for the poster feed with a failure, so the poster goes away and
    // does not hold touch off itself.
    server_.route("/webservice/api/banner/28", {500, "oops", "text/plain"});
    Splash* s = open(true);
    waitUntil([] { return isWebPosterLoaded == kPosterGone; });
    untilPlayEnabled(s);
    frames(1);
    // Touch has to be on before the tap, otherwise finding it off afterwards would prove nothing
    // about play.
    ASSERT_TRUE(s->menu->isEnabled());

    tap(playPoint(s));
    // Still inside the second before step 1, the only time in which the late answer could do harm.
    runFor(0.3);
    failTheUnseenList(s);
    frames(1);
    EXPECT_TRUE(touchIsOff(s));
    tap(playPoint(s));
    EXPECT_EQ(audio().count("playEffect", "button.mp3"), 1) << "a second play";
    // The first tap still has to lead to step 1: 0.3 s and this second together are past the
    // delay.
    runFor(1);
    EXPECT_EQ(LevelNumber, 1);
}

// As the checks show, state 1 keeps touch off, while 2 asks for touch back and becomes 3 once the
// title has acted on it.
TEST_F(SplashTest, PosterStatesSwitchTouch) {
    Splash* s = open();
    // Closed during loading: touch stays off until play is alive, then the state is handled.
    isWebPosterLoaded = 2;
    RingIndex = kRingClosed;
    frames(1);
    EXPECT_FALSE(s->menu->isEnabled());
    // Still 2, so the request is put off and not lost while play is not yet alive.
    EXPECT_EQ(isWebPosterLoaded, 2);
    untilPlayEnabled(s);
    frames(1);
    EXPECT_EQ(isWebPosterLoaded, 3);
    EXPECT_TRUE(s->menu->isEnabled());

    // A poster on screen keeps touch off.
    isWebPosterLoaded = 1;
    frames(1);
    EXPECT_FALSE(s->menu->isEnabled());
    // This time RingIndex is left alone: the state by itself is enough to bring touch back.
    isWebPosterLoaded = 2;
    frames(1);
    EXPECT_EQ(isWebPosterLoaded, 3);
    EXPECT_TRUE(s->menu->isEnabled());
}

// ---- Buttons ----

TEST_F(SplashTest, SoundButtonPausesTheMusicAndStartsItAgainFromTheBeginning) {
    Splash* s = open();
    untilPlayEnabled(s);
    ASSERT_TRUE(audio().isBackgroundMusicPlaying());
    const Vec2 button = s->soundButton->position();

    tap(button);
    EXPECT_FALSE(engine::Settings::get().getBool(keys::isSound));
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().count("setEffectsVolume"), 1) << "only the build sets it";

    // Forgets the build's own start of the music, so the count of 1 below can come only from the
    // second tap.
    audio().clear();
    runFor(0.5);
    tap(button);
    EXPECT_TRUE(engine::Settings::get().getBool(keys::isSound));
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // A fresh play call, not a resume, is what makes the music start from the beginning.
    EXPECT_EQ(audio().count("playBackgroundMusic", "bg_donut_game_happyday.mp3"), 1);
    EXPECT_EQ(audio().effectsVolume(), 1);
}

TEST_F(SplashTest, SoundOffAtBuildLeavesTheMusicPausedAndEffectsSilent) {
    // Overrides the value written in SetUp and has to come before open(), where the sound is set
    // up.
    engine::Settings::get().setBool(keys::isSound, false);
    open();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().effectsVolume(), 0);
}

TEST_F(SplashTest, RateUsOpensTheStorePageAfterItsPulseAndLocksRepeatedTaps) {
    Splash* s = open();
    untilPlayEnabled(s);
    const Vec2 button = s->rateUsButton->position();
    tap(button);
    tap(button);
    // The page does not open with the tap but after the pulse. By 0.3 s the two taps must have led
    // to a single call.
    EXPECT_EQ(recordingHost().count("showMoreApps"), 0);
    runFor(0.3);
    EXPECT_EQ(recordingHost().count("showMoreApps"), 1);
    EXPECT_EQ(recordingHost().lastArgs("showMoreApps"), std::vector<std::string>{storePageLink});
}

TEST_F(SplashTest, InfoOpensTheSocialPopUp) {
    Splash* s = open();
    untilPlayEnabled(s);
    tap(s->infoButton->position());
    EXPECT_EQ(AlertIndexEx, RingAlertExtra::kSocial);
    auto* social = childOf<RingAlertExtra>(s);
    ASSERT_NE(social, nullptr);
    // Above both the exit question at 101 and the poster at 102.
    EXPECT_EQ(social->localZOrder(), 105);
    EXPECT_FALSE(s->touchListener->isEnabled());
}

struct MoreGamesCase {
    const char* name;
    bool connected;
    // Bytes of a saved "moregame.json"; negative: none saved.
    int savedBytes;
    // An int because it goes straight into the global of the same kind: 1 once the icons are all
    // in, 0 before.
    int allIconsLoaded;
    bool opensList;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace. Failures
// then show the case's name instead of raw bytes.
void PrintTo(const MoreGamesCase& c, std::ostream* os) {
    *os << c.name;
}

class SplashMoreGamesTest : public SplashTest, public ::testing::WithParamInterface<MoreGamesCase> {};

TEST_P(SplashMoreGamesTest, MoreGamesOpensTheListOnlyWhenItIsReady) {
    const auto& c = GetParam();
    if (c.savedBytes >= 0) {
        // Only spaces: the length of the saved file decides here, not what it says.
        std::string body(static_cast<size_t>(c.savedBytes), ' ');
        ASSERT_TRUE(engine::Files::get().writeText(writablePath() + "moregame.json", body));
    }
    isLoadedAllImageFromServer = c.allIconsLoaded;
    Splash* s = open(c.connected);
    untilPlayEnabled(s);
    // Switched on by hand, so that whatever a pop-up did to touch in the meantime does not decide
    // whether the tap arrives.
    s->TouchStatus(true);
    // With a connection an unseen list may already be a child, so only the increase tells whether
    // the tap opened another one.
    const int listsBefore = countChildren<RingAlert_MoreGame>(s);

    tap(s->moreGamesButton->position());
    if (c.opensList) {
        EXPECT_EQ(countChildren<RingAlert_MoreGame>(s), listsBefore + 1);
        EXPECT_TRUE(isLoadMoreGames);
        EXPECT_EQ(recordingHost().count("showMoreApps"), 0);
    } else {
        EXPECT_EQ(countChildren<RingAlert_MoreGame>(s), listsBefore);
        EXPECT_FALSE(isLoadMoreGames);
        EXPECT_EQ(recordingHost().lastArgs("showMoreApps"), std::vector<std::string>{developerPageLink});
    }
}

// Each of the first four cases breaks a single condition: the connection, the saved file, its
// length or the icons. Lengths of 15 and 16 bytes mark the border, as 15 is still too short.
INSTANTIATE_TEST_SUITE_P(Cases, SplashMoreGamesTest,
                         ::testing::Values(MoreGamesCase{"offline", false, 400, 1, false},
                                           MoreGamesCase{"no_saved_list", true, -1, 1, false},
                                           MoreGamesCase{"list_of_15_bytes", true, 15, 1, false},
                                           MoreGamesCase{"icons_not_all_in", true, 400, 0, false},
                                           MoreGamesCase{"ready", true, 16, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashTest, WithAConnectionThePosterAndTheUnseenListAreAdded) {
    // Their feeds stay unanswered, so neither pop-up goes away meanwhile.
    server_.stall("/webservice/api/banner/28");
    server_.stall("/webservice/api/moregames/28");
    Splash* s = open(true);
    EXPECT_TRUE(isSplash);
    auto* list = childOf<RingAlert_MoreGame>(s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tag(), Splash::kMoreGameTag);
    EXPECT_EQ(list->scale(), 0);
    // Far outside any window and at scale 0, so the list can load without being seen or touched.
    EXPECT_EQ(list->position(), Vec2(50000, 6000));
    ASSERT_NE(s->getChildByTag(Splash::kPosterTag), nullptr);
    EXPECT_EQ(s->getChildByTag(Splash::kPosterTag)->localZOrder(), 102);
}

TEST_F(SplashTest, WithoutAConnectionThereIsNoPosterListOrFeedRequest) {
    // Set to false first, so that a build without a connection which still wrote true would be
    // noticed. With a connection the value becomes true.
    isSplash = false;
    Splash* s = open(false);
    EXPECT_FALSE(isSplash);
    EXPECT_EQ(childOf<RingAlert_MoreGame>(s), nullptr);
    EXPECT_EQ(s->getChildByTag(Splash::kPosterTag), nullptr);
    EXPECT_EQ(engine::HttpClient::get().pending(), 0u);
    EXPECT_FALSE(s->newGameFrame->isVisible());
}

// ---- New-game icon ----

struct FeedCase {
    const char* name;
    int status;
    // May contain ICON, which is replaced only when the test runs: the cases are built before any
    // server exists to give an address.
    std::string body;
    // The picture link the screen asks for; empty: no picture request.
    const char* requested;
    bool shown;
};

void PrintTo(const FeedCase& c, std::ostream* os) {
    *os << c.name;
}

class SplashFeedTest : public SplashTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(SplashFeedTest, NewGameFeed) {
    const auto& c = GetParam();
    server_.route(promo::kNewGamePath, {c.status, onServer(c.body), "application/json"});
    // All three pictures are served in every case, so which one is fetched is the screen's choice
    // alone.
    for (const char* icon : {"/icon1.png", "/icon2.png", "/icon3.png"})
        server_.route(icon, {200, pngBody(102, 102), "image/png"});
    Splash* s = open(true);
    waitForHttp();

    EXPECT_EQ(server_.hits(promo::kNewGamePath), 1);
    EXPECT_EQ(s->newGameFrame->isVisible(), c.shown);
    EXPECT_EQ(isNewGameTextureLoaded, c.shown);
    // The requested picture must be fetched exactly once and the others not at all. With an empty
    // name none of the three matches, so all counts must be 0.
    for (const char* icon : {"/icon1.png", "/icon2.png", "/icon3.png"})
        EXPECT_EQ(server_.hits(icon), std::string(c.requested) == icon ? 1 : 0) << icon;
    if (c.shown) {
        EXPECT_EQ(s->newGameIcon->texture(), webNewGameTexture);
        EXPECT_EQ(webStrIconURL1[1], server_.url(c.requested));
        EXPECT_TRUE(logged("URL Value icon is2: " + server_.url(c.requested)));
    }
    // The one failing case uses status 500, which is why the log text can name it directly.
    if (c.status != 200) {
        EXPECT_TRUE(logged("onHttpRequestCompleted - Response code: 500"));
        EXPECT_TRUE(logged("onHttpRequestCompleted - Response failed"));
        EXPECT_TRUE(logged("onHttpRequestCompleted - Error buffer: "));
        EXPECT_FALSE(feedSaved());
    }
}

// Joins one object per icon with commas and leaves ICON in place for onServer(). An empty list of
// icons would give an empty array.
std::string feedOf(std::initializer_list<const char*> icons) {
    std::string items;
    for (const char* icon : icons) {
        if (!items.empty())
            items += ",";
        items += std::string(R"({"icon":"ICON)") + icon + R"(","ituneslink":"market://details?id=x"})";
    }
    return R"({"singlegame":[)" + items + "]}";
}

// Of three games the third gives the picture, while the later tests with a single game get that
// game's own. In the remaining cases the feed is refused or names nothing, so no picture is
// requested and the frame stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplashFeedTest,
    ::testing::Values(FeedCase{"three_games_show_the_third", 200,
                               feedOf({"/icon1.png", "/icon2.png", "/icon3.png"}), "/icon3.png", true},
                      FeedCase{"empty_array_on_a_first_run", 200, R"({"singlegame":[]})", "", false},
                      FeedCase{"failed_request", 500, "oops", "", false},
                      FeedCase{"shorter_than_three_bytes", 200, "{}", "", false},
                      FeedCase{"not_an_object", 200, "[1, 2, 3]", "", false},
                      FeedCase{"an_element_without_its_link", 200,
                               R"({"singlegame":[{"icon":"ICON/icon1.png"}]})", "", false},
                      // The parser recurses: this deep a text would run the stack out.
                      FeedCase{"nested_past_any_feed", 200, R"({"singlegame":)" + std::string(200000, '['),
                               "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashTest, AnEmptyFeedAsksAgainForThePictureKeptFromBefore) {
    server_.route(promo::kNewGamePath, {200, R"({"singlegame":[]})", "application/json"});
    server_.route("/kept.png", {200, pngBody(102, 102), "image/png"});
    // A link left by an earlier visit. The empty array does not overwrite it, so it is requested
    // again, whereas on a first run there is nothing to ask for.
    webStrIconURL1[1] = server_.url("/kept.png");
    Splash* s = open(true);
    waitForHttp();
    EXPECT_EQ(server_.hits("/kept.png"), 1);
    EXPECT_TRUE(s->newGameFrame->isVisible());
}

TEST_F(SplashTest, APictureThatIsBrokenOrTooLargeChangesNothing) {
    const std::pair<const char*, std::string> pictures[] = {
        {"not a picture", "not a picture"},
        // A few bytes on the wire, gigabytes once decoded: refused above 4096 a side.
        {"wider than any icon", pngBody(4097, 1)},
    };
    // Each round opens a new title screen over the last one, so the second picture is judged by a
    // fresh screen.
    for (const auto& [name, body] : pictures) {
        SCOPED_TRACE(name);
        server_.route(promo::kNewGamePath, {200, onServer(feedOf({"/icon1.png"})), "application/json"});
        server_.route("/icon1.png", {200, body, "image/png"});
        // The server counts over both rounds, so only the increase shows that this round's picture
        // was really fetched before it was refused.
        const int hits = server_.hits("/icon1.png");
        Splash* s = open(true);
        waitForHttp();
        EXPECT_EQ(server_.hits("/icon1.png"), hits + 1);
        EXPECT_FALSE(s->newGameFrame->isVisible());
        EXPECT_FALSE(isNewGameTextureLoaded);
    }
}

TEST_F(SplashTest, AFeedThatArrivesAfterTheScreenWasLeftIsDropped) {
    // The answer comes slowly, so it is still under way when the scene is replaced below.
    server_.drip(promo::kNewGamePath, onServer(feedOf({"/icon1.png"})), std::chrono::milliseconds(10));
    server_.route("/icon1.png", {200, pngBody(102, 102), "image/png"});
    // A weak pointer does not keep the screen alive. That it expires proves the pending request
    // does not hold the screen either.
    std::weak_ptr<engine::Node> left = open(true)->shared_from_this();
    Director::get().replaceScene(engine::Scene::create());
    frames(2);
    EXPECT_TRUE(left.expired());
    waitForHttp();
    EXPECT_EQ(server_.hits(promo::kNewGamePath), 1);
    // The late answer must have no effect at all: no picture request, no saved file and no
    // texture.
    EXPECT_EQ(server_.hits("/icon1.png"), 0);
    EXPECT_FALSE(feedSaved());
    EXPECT_FALSE(isNewGameTextureLoaded);
}

TEST_F(SplashTest, APictureThatArrivesOncePlayWasTappedIsNotShown) {
    server_.route(promo::kNewGamePath, {200, onServer(feedOf({"/icon1.png"})), "application/json"});
    server_.route("/icon1.png", {200, pngBody(102, 102), "image/png"});
    Splash* s = open(true);
    // As the play button leaves it, one second before the screen goes.
    isSplash = false;
    waitForHttp();
    // The picture does arrive; it is dropped afterwards because isSplash is false by then.
    EXPECT_EQ(server_.hits("/icon1.png"), 1);
    EXPECT_FALSE(s->newGameFrame->isVisible());
    EXPECT_FALSE(isNewGameTextureLoaded);
    EXPECT_EQ(webNewGameTexture, nullptr);
}

TEST_F(SplashTest, ReturningToTheTitleShowsTheIconAtOnceAndFetchesTheFeedAgain) {
    server_.route(promo::kNewGamePath, {200, onServer(feedOf({"/icon1.png"})), "application/json"});
    // Twice the 102 a side of the other icons, so the check of the box shows that the picture is
    // scaled to fit.
    server_.route("/icon1.png", {200, pngBody(204, 204), "image/png"});
    Splash* first = open(true);
    waitForHttp();
    ASSERT_TRUE(first->newGameFrame->isVisible());
    // A picture of another size fills the same box as the default icon.
    EXPECT_NEAR(first->newGameIcon->boundingBox().size.width, 110, 0.5);

    // The way through step 1 takes the first title screen down, so its pointer is not used from
    // here on.
    ScreenManager::onDonut_Level1();
    runFor(0.5);
    ScreenManager::onSplash();
    frames(1);
    Splash* again = splash();
    ASSERT_NE(again->loadingLayer, nullptr) << "a fresh title screen";
    EXPECT_TRUE(again->newGameFrame->isVisible());
    // The texture is held in a global and outlives the screen, so the icon shows before the second
    // feed has answered.
    EXPECT_EQ(again->newGameIcon->texture(), webNewGameTexture);
    waitForHttp();
    EXPECT_EQ(server_.hits(promo::kNewGamePath), 2);
}

TEST_F(SplashTest, TheNewGameIconOpensTheFourthGameOfTheListOnceAlive) {
    // Globals as an earlier visit leaves them. There is no connection in this test, so the icon
    // can come from nowhere else.
    isNewGameTextureLoaded = true;
    webNewGameTexture =
        std::make_shared<engine::Texture>(engine::Image(102, 102, std::vector<uint8_t>(102 * 102 * 4, 90)));
    // The index counts from 0, so 3 is the fourth game.
    webStrMoregameURL[3] = "market://details?id=fourth";
    Splash* s = open();
    ASSERT_TRUE(s->newGameFrame->isVisible());
    const Vec2 icon = s->newGameFrame->position();
    finishLoading(s);
    // In place but not yet alive at 3.0 s after the overlay, so the first tap does nothing. The
    // second, 0.3 s later, is accepted.
    runFor(3.0);
    tap(icon);
    EXPECT_EQ(recordingHost().count("showMoreApps"), 0);
    runFor(0.3);
    tap(icon);
    EXPECT_EQ(recordingHost().lastArgs("showMoreApps"),
              std::vector<std::string>{"market://details?id=fourth"});
}

// ---- With a promotion service ----

// The whole round with the service: the poster shows over the title, the list loads unseen,
// and once the poster is closed more games opens the list of 16 at once.
TEST_F(SplashTest, PosterFirstThenMoreGamesShowsTheSixteenGames) {
    server_.route(
        "/webservice/api/banner/28",
        {200,
         onServer(R"({"banner1":[{"bannerlandscape":"ICON/poster.png","bannerportrait":"ICON/poster.png",)"
                  R"("ituneslink":"market://details?id=poster"}]})"),
         "application/json"});
    server_.route("/poster.png", {200, pngBody(700, 940), "image/png"});
    std::string games;
    // Each game gets its own picture and link. A comma goes before every entry but the first,
    // which keeps the array valid.
    for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i);
        games += (i ? "," : "") + std::string(R"({"icon":"ICON/game)") + n +
                 R"(.png","ituneslink":"market://details?id=g)" + n + R"(","appname":"Game )" + n + R"("})";
        server_.route("/game" + n + ".png", {200, pngBody(100, 100), "image/png"});
    }
    server_.route("/webservice/api/moregames/28",
                  {200, onServer(R"({"moregame":[)" + games + "]}"), "application/json"});

    Splash* s = open(true);
    // Every feed is answered in this test, so waiting for no pending request does come to an end.
    waitForHttp();
    EXPECT_EQ(isWebPosterLoaded, 1);
    EXPECT_EQ(isLoadedAllImageFromServer, 1);
    auto* poster = dynamic_cast<RingAlert*>(s->getChildByTag(Splash::kPosterTag));
    ASSERT_NE(poster, nullptr);
    untilPlayEnabled(s);
    runFor(1);
    EXPECT_FALSE(s->menu->isEnabled()) << "the poster keeps the title screen's touch off";

    // The close button's position is relative to the poster, so it is turned into a screen point
    // before the tap.
    tap(poster->poster->convertToWorldSpace(poster->closeButton->position()));
    runFor(1.5);
    EXPECT_EQ(s->getChildByTag(Splash::kPosterTag), nullptr);
    EXPECT_EQ(isWebPosterLoaded, 3);
    ASSERT_TRUE(s->menu->isEnabled());

    // Taken after the unseen list has loaded, so that an unchanged count after the tap proves no
    // second request.
    const int hits = server_.hits("/webservice/api/moregames/28");
    tap(s->moreGamesButton->position());
    // The unseen list stays on the screen beside the new one, which makes two.
    ASSERT_EQ(countChildren<RingAlert_MoreGame>(s), 2);
    RingAlert_MoreGame* list = nullptr;
    // Both lists are of the same type; the opened one is the one whose scale is not 0.
    for (auto& child : s->children())
        if (auto* l = dynamic_cast<RingAlert_MoreGame*>(child.get()); l && l->scale() != 0)
            list = l;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->boxes.size(), 16u);
    EXPECT_EQ(server_.hits("/webservice/api/moregames/28"), hits) << "the list is in memory";
    EXPECT_TRUE(isLoadMoreGames);
}

// ---- Pictures to look at ----

// With DK_SHOTS=<folder>: the loading overlay at 3 s and the title screen with all its
// buttons at 14 s, at a tablet and a phone size. Only the captured frames are drawn.
TEST_F(SplashTest, Screenshots) {
    const std::string folder = testsupport::shotsFolder();
    if (folder.empty())
        GTEST_SKIP() << "set DK_SHOTS to a folder to write the screenshots";
    const Vec2 sizes[] = {{768, 1024}, {1080, 1920}};
    for (Vec2 size : sizes) {
        // The screen of the previous size goes before the window changes, so each size is laid out
        // from a fresh build.
        Director::get().reset();
        useSize(size.x, size.y);
        enableDrawing();
        Director::get().setDrawingEnabled(false);
        // A new-game picture from an earlier visit, so that its place shows too.
        isNewGameTextureLoaded = true;
        webNewGameTexture = engine::TextureCache::get().addImage("web_new_game_icon.png");
        // Taken before open(), so both moments count from the build, the second one too.
        const double start = Director::get().time();
        open();
        for (auto [seconds, name] : {std::pair{3.0, "splash_loading"}, std::pair{14.0, "splash_title"}}) {
            // Runs up to one frame before the wanted moment, leaving that frame for the capture.
            // After open() that means 3 s less two frames for the first picture.
            runFor(start + seconds - Director::get().time() - kFrame);
            EXPECT_TRUE(shootScreen(folder, name));
        }
    }
}

} // namespace
