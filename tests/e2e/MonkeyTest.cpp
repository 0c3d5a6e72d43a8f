// A child at the game: random taps, held and moved presses, drags, bursts of taps on the
// buttons, several fingers at once, the back key at any moment, the host answering whenever
// it likes and the network coming and going. Each case starts the real game through its
// launch path, plays for its seconds of game time, lets the game settle, checks that the screen
// can still be used, and leaves through the exit question.
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "engine/system/Random.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/AppDelegate.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/HostCalls.h"
#include "game/app/Keys.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/cooking/step2/Donut_Level2.h"
#include "game/cooking/step3/Donut_Level3.h"
#include "game/cooking/step4/Donut_Level4.h"
#include "game/frame/SceneFrame.h"
#include "game/popups/RingAlertExtra.h"
#include "game/promo/RingAlert.h"
#include "game/promo/RingAlert_MoreGame.h"
#include "game/screens/LastScreen.h"
#include "game/screens/Splash.h"
#include "tests/support/GameTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tools/promo-service/Catalogue.h"
#include "tools/promo-service/Pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::EventDispatcher;
using engine::Node;
using engine::random32;
using engine::Scene;
using engine::Vec2;

struct Case {
    uint32_t seed;
    float width, height;
    double seconds;
    // The connection at start; the monkey switches it on and off later.
    bool connected;
    // The debug build's next button, so the later steps are reached too.
    bool debug;
};

constexpr Case kCases[] = {
    {1, 768, 1024, 70, false, false},    {2, 768, 1024, 90, true, true},
    {3, 1080, 1920, 70, true, false},    {4, 1080, 1920, 90, false, true},
    {5, 1536, 1024, 70, true, false},    {6, 1536, 1024, 90, false, true},
    {77, 768, 1024, 60, true, true},     {1234, 1080, 1920, 60, true, true},
    {9001, 1536, 1024, 60, true, true},  {31, 768, 1024, 120, true, true},
    {32, 1080, 1920, 120, false, false}, {33, 1536, 1024, 120, true, true},
    {34, 768, 1024, 120, false, true},
};

constexpr int kFingers = 10;
constexpr double kFrame = 1.0 / 60;

// Design points of the buttons (the 768 x 1024 portrait), as the screens place them.
struct DesignPoint {
    float x, y;
};
constexpr DesignPoint kTitleButtons[] = {
    {377, 415}, // play
    {70, 115},  // sound, at rest
    {701, 115}, // more games, at rest
    {384, 85},  // rate us, at rest
    {701, 200}, // info
    {675, 900}, // new game
    {384, 50},  // the house banner, bottom
    {600, 50},  // its get-it button
    {689, 927}, // the poster's close button (portrait)
};
constexpr DesignPoint kFrameButtons[] = {
    {68, 960},  // menu
    {178, 960}, // home, drop-down open
    {288, 960}, // sound, drop-down open
    {700, 960}, // more games (steps 1 to 3), next (step 4)
    {700, 845}, // replay (step 4)
    {700, 840}, // next (step 1)
    {710, 850}, // next (steps 2 and 3)
};
// Buttons of the game pop-ups, in their 424 x 310 board, which stands at the screen's centre.
constexpr DesignPoint kBoardButtons[] = {
    {122, 85},  // yes, exit now
    {302, 85},  // no, rate us
    {390, 280}, // close
    {212, 100}, // watch the video
};
// The social board is 424 x 300: its links and close button.
constexpr DesignPoint kSocialButtons[] = {{92, 145}, {212, 145}, {332, 145}, {212, 65}, {385, 266}};

const char* sceneName(Scene* scene) {
    if (!scene || scene->children().empty())
        return "none";
    Node* top = scene->children().front().get();
    if (dynamic_cast<Splash*>(top))
        return "Splash";
    if (dynamic_cast<Donut_Level1*>(top))
        return "Donut_Level1";
    if (dynamic_cast<Donut_Level2*>(top))
        return "Donut_Level2";
    if (dynamic_cast<Donut_Level3*>(top))
        return "Donut_Level3";
    if (dynamic_cast<Donut_Level4*>(top))
        return "Donut_Level4";
    if (dynamic_cast<LastScreen*>(top))
        return "LastScreen";
    return "other";
}

// The local promotion service on the loopback, one for the whole program: its feeds link to its
// own address. The drawing's font caches go at once, so the leak check sees only the game.
testsupport::LoopbackHttpServer& service() {
    static testsupport::LoopbackHttpServer server;
    static const bool routed = [] {
        const promoservice::Catalogue catalogue(server.url(""), DK_PACK_DIR);
        for (const auto& [path, response] : catalogue.routes())
            server.route(path, {response.status, response.body, response.contentType});
        promoservice::releaseFontCaches();
        return true;
    }();
    (void)routed;
    return server;
}

class MonkeyTest : public testsupport::GameTest {
protected:
    void TearDown() override {
        engine::HttpClient::get().shutdown();
        promoServiceHost = savedHost_;
        isDebug = savedDebug_;
        GameTest::TearDown();
    }

    // A fresh game for the case: fixtures torn down and set up again, the service routed, the
    // application launched as the platform launches it.
    void startCase(const Case& c, bool first) {
        if (!first) {
            TearDown();
            SetUp();
        }
        savedHost_ = promoServiceHost;
        savedDebug_ = isDebug;
        promoServiceHost = service().url("");
        isDebug = c.debug;
        engine::seedRandom(c.seed);
        recordingHost().connected = c.connected;
        fingers_ = {};
        closeAppAt_ = -1;
        rewardAt_ = -1;
        seenCalls_ = 0;
        visited_.clear();

        Director::get().setView(nullptr);
        useSize(c.width, c.height);
        app_ = std::make_unique<AppDelegate>();
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
    }

    void endCase() {
        app_.reset();
        Director::get().setView(nullptr);
        engine::HttpClient::get().shutdown();
    }

    float scaleX() const { return Director::get().visibleSize().width / 768; }
    float scaleY() const { return Director::get().visibleSize().height / 1024; }
    float scaleMin() const { return std::min(scaleX(), scaleY()); }
    Vec2 design(DesignPoint p) const { return {p.x * scaleX(), p.y * scaleY()}; }
    Vec2 inBoard(DesignPoint p, float width, float height) const {
        return {384 * scaleX() + (p.x - width / 2) * scaleMin(),
                512 * scaleY() + (p.y - height / 2) * scaleMin()};
    }
    Vec2 toView(Vec2 world) const { return {world.x, Director::get().visibleSize().height - world.y}; }

    uint32_t below(uint32_t n) { return random32() % n; }
    float unit() { return static_cast<float>(random32() % 10001) / 10000.0f; }
    Vec2 anywhere() {
        auto size = Director::get().visibleSize();
        // A little past the edges too: a finger slides off the glass.
        return {(unit() * 1.1f - 0.05f) * size.width, (unit() * 1.1f - 0.05f) * size.height};
    }
    Vec2 aButton() {
        switch (below(4)) {
        case 0:
            return design(kTitleButtons[below(std::size(kTitleButtons))]);
        case 1:
            return design(kFrameButtons[below(std::size(kFrameButtons))]);
        case 2:
            return inBoard(kBoardButtons[below(std::size(kBoardButtons))], 424, 310);
        default: {
            // Step 4's drop-down opens downwards under the menu button.
            Vec2 menu = design({68, 960});
            if (below(3) == 0)
                return {menu.x, menu.y - static_cast<float>(below(2) == 0 ? 110 : 220) * scaleMin()};
            return inBoard(kSocialButtons[below(std::size(kSocialButtons))], 424, 300);
        }
        }
    }
    Vec2 nearly(Vec2 p) {
        return {p.x + (unit() - 0.5f) * 20 * scaleMin(), p.y + (unit() - 0.5f) * 20 * scaleMin()};
    }

    struct Finger {
        bool down = false;
        Vec2 at, to;
        int framesLeft = 0;
    };

    int freeFinger() {
        for (int i = 0; i < kFingers; ++i)
            if (!fingers_[i].down)
                return i;
        return -1;
    }

    void fingerDown(int id, Vec2 at, Vec2 to, int frames) {
        fingers_[id] = {true, at, to, frames};
        EventDispatcher::get().queueTouchBegan(id, toView(at));
    }

    void fingerUp(int id, bool cancelled = false) {
        auto& e = EventDispatcher::get();
        if (cancelled)
            e.queueTouchCancelled(id, toView(fingers_[id].at));
        else
            e.queueTouchEnded(id, toView(fingers_[id].at));
        fingers_[id].down = false;
    }

    void moveFingers() {
        for (int id = 0; id < kFingers; ++id) {
            Finger& f = fingers_[id];
            if (!f.down)
                continue;
            if (f.framesLeft <= 0) {
                fingerUp(id, below(20) == 0);
                continue;
            }
            f.at = f.at + (f.to - f.at) * (1.0f / static_cast<float>(f.framesLeft));
            --f.framesLeft;
            EventDispatcher::get().queueTouchMoved(id, toView(f.at));
        }
    }

    void releaseAll() {
        for (int id = 0; id < kFingers; ++id)
            if (fingers_[id].down)
                fingerUp(id);
    }

    // What the host does on its own: the interstitial before closing, the rewarded video.
    void answerAsHost(int frame) {
        auto& calls = recordingHost().calls();
        for (; seenCalls_ < calls.size(); ++seenCalls_) {
            const auto& call = calls[seenCalls_];
            if (call.name == "setValueForCheckScreen" && !call.args.empty() && call.args[0] == "closeApp")
                closeAppAt_ = frame + 30 + static_cast<int>(below(60));
            if (call.name == "loadAdcolony_Reward")
                rewardAt_ = frame + 60 + static_cast<int>(below(300));
        }
        if (closeAppAt_ >= 0 && frame >= closeAppAt_) {
            closeAppAt_ = -1;
            HostCalls::endGame();
        }
        if (rewardAt_ >= 0 && frame >= rewardAt_) {
            rewardAt_ = -1;
            if (below(3) == 0)
                HostCalls::myInternetMessage();
            else
                HostCalls::myCppFunction();
        }
    }

    // One frame of the child's play.
    void monkeyFrame() {
        moveFingers();
        const uint32_t roll = below(1000);
        auto& e = EventDispatcher::get();
        if (roll < 50) {
            // A tap, anywhere or on a button, sometimes released in the same frame.
            if (int id = freeFinger(); id >= 0) {
                Vec2 p = below(2) == 0 ? anywhere() : nearly(aButton());
                fingerDown(id, p, p, static_cast<int>(below(3)));
            }
        } else if (roll < 75) {
            // A press held still or moving, or a long drag.
            if (int id = freeFinger(); id >= 0) {
                Vec2 from = below(2) == 0 ? anywhere() : aButton();
                Vec2 to = below(3) == 0 ? from : anywhere();
                fingerDown(id, from, to, 5 + static_cast<int>(below(180)));
            }
        } else if (roll < 90) {
            // A burst: several fingers down on one button at once, then up together or in turn.
            Vec2 p = aButton();
            const int n = 2 + static_cast<int>(below(4));
            for (int i = 0; i < n; ++i)
                if (int id = freeFinger(); id >= 0)
                    fingerDown(id, nearly(p), nearly(p), static_cast<int>(below(2) == 0 ? 0 : below(8)));
        } else if (roll < 93) {
            e.queueKeyReleased(engine::KeyCode::Back);
            if (below(4) == 0)
                e.queueKeyReleased(engine::KeyCode::Back);
        } else if (roll < 99) {
            switch (below(6)) {
            case 0:
                HostCalls::AvailAd();
                break;
            case 1:
                HostCalls::NotAvailAd();
                break;
            case 2:
                HostCalls::ShowBannerAd();
                break;
            case 3:
                HostCalls::HideBannerAd();
                break;
            case 4:
                HostCalls::myCppFunction();
                break;
            default:
                HostCalls::myInternetMessage();
                break;
            }
        } else if (roll < 102) {
            recordingHost().connected = !recordingHost().connected;
        } else if (roll < 105) {
            // A release the platform lost: the finger comes down again somewhere else.
            const int id = static_cast<int>(below(kFingers));
            if (fingers_[id].down) {
                Vec2 p = below(2) == 0 ? anywhere() : nearly(aButton());
                fingerDown(id, p, p, static_cast<int>(below(3)));
            }
        } else if (roll < 109) {
            // A stray move or release of a finger that is not down, as a platform may send.
            const int id = static_cast<int>(below(kFingers));
            if (!fingers_[id].down) {
                Vec2 p = toView(anywhere());
                if (below(2) == 0)
                    e.queueTouchMoved(id, p);
                else
                    e.queueTouchEnded(id, p);
            }
        } else if (roll < 111) {
            // The phone's home button: the loop stops stepping until the app comes back, and the
            // finger that was down is gone.
            for (int id = 0; id < kFingers; ++id)
                if (fingers_[id].down)
                    fingerUp(id, true);
            app_->applicationDidEnterBackground();
            EXPECT_FALSE(Director::get().isAnimating());
            app_->applicationWillEnterForeground();
        }
    }

    void step(int frame) {
        answerAsHost(frame);
        Director::get().step(kFrame);
        Scene* scene = Director::get().runningScene();
        ASSERT_NE(scene, nullptr) << "no running scene at frame " << frame;
        if (!Director::get().inTransition())
            visited_.insert(sceneName(scene));
        if (frame % 10 == 0)
            for (Node* popUp : openPopUps())
                visited_.insert(popUpName(popUp));
        if (std::string(sceneName(scene)).starts_with("Donut"))
            reachedSteps_ = true;
    }

    // The pop-ups open over the running screen, unseen preloads left out.
    std::vector<Node*> openPopUps() const {
        std::vector<Node*> found;
        Scene* scene = Director::get().runningScene();
        if (!scene || scene->children().empty())
            return found;
        for (const auto& child : scene->children().front()->children()) {
            Node* n = child.get();
            if (n->scaleX() == 0 || !n->isVisible())
                continue;
            // A poster waits unseen until its picture has come, and may never show.
            if (auto* poster = dynamic_cast<RingAlert*>(n);
                poster && (!poster->poster || !poster->poster->isVisible()))
                continue;
            if (dynamic_cast<RingAlertExtra*>(n) || dynamic_cast<RingAlert*>(n) ||
                dynamic_cast<RingAlert_MoreGame*>(n))
                found.push_back(n);
        }
        return found;
    }

    static std::string popUpName(Node* popUp) {
        if (auto* extra = dynamic_cast<RingAlertExtra*>(popUp))
            return "pop-up-" + std::to_string(extra->variant);
        return dynamic_cast<RingAlert*>(popUp) ? "poster" : "more-games";
    }

    static std::string describe(Node* popUp) {
        if (auto* extra = dynamic_cast<RingAlertExtra*>(popUp))
            return "game pop-up " + std::to_string(extra->variant) +
                   (extra->touchListener->isEnabled() ? ", touch on" : ", touch off");
        if (auto* poster = dynamic_cast<RingAlert*>(popUp))
            return std::string("poster") +
                   (poster->touchListener->isEnabled() ? ", touch on" : ", touch off") +
                   (poster->poster && poster->poster->isVisible() ? ", shown" : ", hidden") +
                   (poster->closeButton && poster->closeButton->isEnabled() ? ", close on" : ", close off") +
                   " close at " + std::to_string(centreInWorld(poster->closeButton).x) + "," +
                   std::to_string(centreInWorld(poster->closeButton).y) + " poster y " +
                   std::to_string(poster->poster->position().y) + " AlertIndex " +
                   std::to_string(AlertIndex) + " isSplash " + std::to_string(isSplash) + " RingIndex " +
                   std::to_string(RingIndex);
        if (auto* list = dynamic_cast<RingAlert_MoreGame*>(popUp))
            return std::string("more games") +
                   (list->touchListener->isEnabled() ? ", touch on" : ", touch off");
        return "?";
    }

    static Vec2 centreInWorld(const Node* n) {
        return n->convertToWorldSpace({n->contentSize().width / 2, n->contentSize().height / 2});
    }

    void tapAt(Vec2 p) {
        EventDispatcher::get().queueTouchBegan(0, toView(p));
        frames(1);
        EventDispatcher::get().queueTouchEnded(0, toView(p));
        frames(1);
    }

    // Taps the way out of the first open pop-up, as a parent would.
    void closeAPopUp(Node* popUp) {
        if (auto* extra = dynamic_cast<RingAlertExtra*>(popUp)) {
            if (extra->closeButton) {
                tapAt(centreInWorld(extra->closeButton));
                return;
            }
            for (const auto& button : extra->buttons)
                if (button.sprite->name() == "BT_No.png" || button.sprite->name() == "BT_Close.png") {
                    tapAt(centreInWorld(button.sprite));
                    return;
                }
            return;
        }
        if (auto* poster = dynamic_cast<RingAlert*>(popUp)) {
            if (poster->closeButton)
                tapAt(centreInWorld(poster->closeButton));
            return;
        }
        if (auto* list = dynamic_cast<RingAlert_MoreGame*>(popUp); list && list->closeButton)
            tapAt(centreInWorld(list->closeButton));
    }

    // After the play: quiet, pop-ups closed, and the screen must answer again.
    void settleAndCheck() {
        releaseAll();
        frames(1);
        // Closing a pop-up may lead on to another screen (the step-finished pop-up goes on to the
        // next step), whose opening may play with touch off: that screen settles in its turn.
        constexpr int kSettleRounds = 3;
        for (int round = 0; round < kSettleRounds; ++round) {
            const std::string before = sceneName(Director::get().runningScene());
            runFor(20);
            for (int attempt = 0; attempt < 20 && !openPopUps().empty(); ++attempt) {
                closeAPopUp(openPopUps().front());
                runFor(3);
            }
            if (sceneName(Director::get().runningScene()) == before)
                break;
        }
        ASSERT_TRUE(openPopUps().empty())
            << "a pop-up that cannot be closed: " << describe(openPopUps().front());
        Scene* scene = Director::get().runningScene();
        ASSERT_NE(scene, nullptr);
        Node* top = scene->children().front().get();
        if (auto* title = dynamic_cast<Splash*>(top)) {
            EXPECT_TRUE(title->playEnabled);
            EXPECT_TRUE(title->menu->isEnabled()) << "title screen menu left off";
            EXPECT_TRUE(title->touchListener->isEnabled()) << "title screen touch left off";
            // The sound button still answers a tap.
            const bool sound = engine::Settings::get().getBool(keys::isSound);
            tapAt(centreInWorld(title->soundButton));
            EXPECT_NE(engine::Settings::get().getBool(keys::isSound), sound)
                << "the title screen's menu is dead";
            runFor(1);
            tapAt(centreInWorld(title->soundButton));
            runFor(1);
        } else if (auto* frame = dynamic_cast<SceneFrame*>(top)) {
            EXPECT_TRUE(frame->menu->isEnabled()) << sceneName(scene) << ": menu left off";
            EXPECT_TRUE(frame->touchListener->isEnabled()) << sceneName(scene) << ": touch left off";
            // The menu button still opens and folds the drop-down.
            const bool open = frame->isMenuOpen;
            tapAt(centreInWorld(frame->menuButton));
            EXPECT_NE(frame->isMenuOpen, open) << sceneName(scene) << ": the menu is dead";
            runFor(1);
        } else if (auto* last = dynamic_cast<LastScreen*>(top)) {
            EXPECT_TRUE(last->menu->isEnabled()) << "final photo screen menu left off";
            EXPECT_TRUE(last->touchListener->isEnabled()) << "final photo screen touch left off";
            // Saving still writes the photo and asks the host.
            const int saves = recordingHost().count("SaveImageAndroidJNI");
            tapAt(centreInWorld(last->saveButton));
            runFor(1);
            EXPECT_EQ(recordingHost().count("SaveImageAndroidJNI"), saves + 1) << "the save button is dead";
        } else {
            ADD_FAILURE() << "unknown screen " << sceneName(scene);
        }
    }

    // The way out: a step's exit now leads to the title screen, the title's yes ends the game,
    // the final photo screen's home button leads to the title.
    void leave() {
        isAvail = false;
        for (int attempt = 0; attempt < 6 && !Director::get().hasEnded(); ++attempt) {
            for (int tries = 0; tries < 20 && !openPopUps().empty(); ++tries) {
                closeAPopUp(openPopUps().front());
                runFor(3);
            }
            // The final photo screen has no back key: its home button is the way to the title,
            // whose back key answers once it has come alive.
            if (auto* last =
                    dynamic_cast<LastScreen*>(Director::get().runningScene()->children().front().get())) {
                tapAt(centreInWorld(last->homeButton));
                runFor(15);
                continue;
            }
            backKey();
            runFor(1);
            RingAlertExtra* exit = nullptr;
            std::string open;
            for (Node* popUp : openPopUps()) {
                open += " " + describe(popUp);
                if (auto* extra = dynamic_cast<RingAlertExtra*>(popUp);
                    extra && extra->variant == RingAlertExtra::kExit)
                    exit = extra;
            }
            // A poster may come in over the question just then: the next round closes it.
            if (!exit && !open.empty())
                continue;
            ASSERT_NE(exit, nullptr) << "the back key opened no exit question on "
                                     << sceneName(Director::get().runningScene()) << "; open:" << open;
            for (const auto& button : exit->buttons)
                if (button.sprite->name() == "BT_Yes.png" || button.sprite->name() == "BT_Exit_No_now.png") {
                    tapAt(centreInWorld(button.sprite));
                    break;
                }
            runFor(25);
        }
        EXPECT_TRUE(Director::get().hasEnded()) << "the exit question did not end the game";
    }

    std::unique_ptr<AppDelegate> app_;
    std::string savedHost_;
    bool savedDebug_ = false;
    std::array<Finger, kFingers> fingers_{};
    int closeAppAt_ = -1, rewardAt_ = -1;
    size_t seenCalls_ = 0;
    std::set<std::string> visited_;
    bool reachedSteps_ = false;
};

// The table, and for a longer hunt DK_MONKEY_SEEDS="FIRST COUNT": that many more seeds, sizes
// and settings in turn.
std::vector<Case> cases() {
    std::vector<Case> all(std::begin(kCases), std::end(kCases));
    unsigned first = 0, count = 0;
    if (const char* extra = std::getenv("DK_MONKEY_SEEDS");
        extra && std::sscanf(extra, "%u %u", &first, &count) == 2) {
        constexpr std::array<std::array<float, 2>, 3> sizes{{{768, 1024}, {1080, 1920}, {1536, 1024}}};
        for (unsigned i = 0; i < count; ++i) {
            const auto& size = sizes[i % sizes.size()];
            all.push_back({first + i, size[0], size[1], 90, (i / 3) % 2 == 0, (i / 6) % 2 == 0});
        }
    }
    return all;
}

TEST_F(MonkeyTest, RandomPlayNeverCrashesOrSticksAndTheGameCanAlwaysBeLeft) {
    bool first = true;
    for (const Case& c : cases()) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.width << " x " << c.height << ", "
                                        << c.seconds << " s");
        startCase(c, first);
        first = false;
        const int total = static_cast<int>(c.seconds * 60);
        int frame = 0;
        for (; frame < total && !Director::get().hasEnded(); ++frame) {
            monkeyFrame();
            step(frame);
            if (HasFatalFailure())
                return;
        }
        std::string scenes;
        for (const auto& s : visited_)
            scenes += " " + s;
        std::printf("[ monkey   ] seed %u %gx%g: %s after %.1f s; visited%s\n", c.seed, c.width, c.height,
                    Director::get().hasEnded() ? "left through the exit" : "played", frame * kFrame,
                    scenes.c_str());
        if (!Director::get().hasEnded()) {
            settleAndCheck();
            leave();
        }
        endCase();
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(reachedSteps_) << "no case reached a cooking step";
}

} // namespace
