/*
 * Drives the gate through simulated touches: a test starts a way out of the game, finds the gate
 * with gate(), then holds, taps or cancels. The fixture installs the gate and runs an empty scene
 * first, and most tests switch the gate on through parentalGateForRun. Whether the player left is
 * read from the recorded host calls and opened links, which add up over a test.
 */
#include "game/gate/GrownUpsGate.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Settings.h"
#include "game/ads/MyAds.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Gate.h"
#include "game/app/Globals.h"
#include "game/app/HostCalls.h"
#include "game/app/Keys.h"
#include "tests/support/GameTest.h"
#include "tests/support/GateDriving.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Director;

// One way out of the game and how to tell that it went.
struct WayOut {
    const char* name;
    std::function<void()> leave;
    // The host call made, or empty when the platform opens a web link.
    const char* hostCall;
};

class GrownUpsGateTest : public testsupport::GateDriving<testsupport::GameTest> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        installGrownUpsGate();
        auto scene = engine::Scene::create();
        Director::get().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        // The opener and parentalGateForRun live outside the fixture, so values left set here
        // would put the gate in front of later tests.
        setGateOpener({});
        parentalGateForRun = false;
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        GameTest::TearDown();
    }

    // How many times the way out went: links the platform opened plus host calls of its kind.
    int went(const WayOut& way) {
        // All link ways share one total, so only the difference across a tap means anything: with
        // the gate off, the social link takes it from 0 to 1 and the house banner from 1 to 2.
        return way.hostCall ? recordingHost().count(way.hostCall) : static_cast<int>(openedUrls().size());
    }

    std::vector<WayOut> waysOut() {
        return {
            {"more games", [] { AdmobHelper::showMoreApps("https://example.org/more"); }, "showMoreApps"},
            {"social link", [] { AdmobHelper::openLink(facebookPageLink); }, nullptr},
            {"house banner", [] { AdmobHelper::openLink(houseBannerLinks[0]); }, nullptr},
            {"rewarded video", [] { AdmobHelper::loadAdcolony_Reward(); }, "loadAdcolony_Reward"},
        };
    }
};

TEST_F(GrownUpsGateTest, OffEverythingGoesAtOnce) {
    for (const auto& way : waysOut()) {
        SCOPED_TRACE(way.name);
        const int before = went(way);
        // No frame runs between this call and the count, so with the gate off the way out must go
        // within the call itself.
        way.leave();
        EXPECT_EQ(went(way), before + 1);
        EXPECT_EQ(gate(), nullptr);
    }
}

TEST_F(GrownUpsGateTest, SavedSettingOrRunOptionTurnsItOn) {
    EXPECT_FALSE(isParentalGate());
    engine::Settings::get().setBool(keys::parentalGate, true);
    EXPECT_TRUE(isParentalGate());
    // Clearing the saved setting first makes the last check rest on the run option alone.
    engine::Settings::get().setBool(keys::parentalGate, false);
    parentalGateForRun = true;
    EXPECT_TRUE(isParentalGate());
}

TEST_F(GrownUpsGateTest, EachWayOutWaitsForTheRightNumber) {
    parentalGateForRun = true;
    for (const auto& way : waysOut()) {
        SCOPED_TRACE(way.name);
        const int before = went(way);
        way.leave();
        GrownUpsGate* g = gate();
        ASSERT_NE(g, nullptr);
        // A second of frames gives a delayed opening time to show up.
        runFor(1.0);
        EXPECT_EQ(went(way), before) << "nothing opens before the answer";

        // The two holds bracket the time needed: 2.5 seconds must not be enough, 3.1 must be.
        hold(*g->holdButton, 2.5);
        EXPECT_FALSE(g->digitButtons[0]->isVisible()) << "a short hold shows no numbers";
        hold(*g->holdButton, 3.1);
        for (const auto& button : g->digitButtons)
            EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(went(way), before);

        // The answer is a digit, not a position, so its button has to be looked up: if digits
        // begins 4, 7 and the answer is 7, right becomes 1. With no match it stays -1, and the
        // assertion stops the test before that is used as an index.
        int right = -1;
        for (int i = 0; i < GrownUpsGate::kChoices; ++i)
            if (g->digits[i] == g->answer)
                right = i;
        ASSERT_GE(right, 0);
        tap(centre(*g->digitButtons[right]));
        frames(1);
        EXPECT_EQ(went(way), before + 1) << "exactly the one way out";
        EXPECT_EQ(gate(), nullptr);
    }
}

TEST_F(GrownUpsGateTest, WrongNumberOrCancelOpensNothing) {
    parentalGateForRun = true;
    // A wrong number must close the gate just as cancel does. Neither pass may open a link, so the
    // list can be checked for being empty instead of against an earlier count.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "wrong number");
        AdmobHelper::openLink(facebookPageLink);
        GrownUpsGate* g = gate();
        ASSERT_NE(g, nullptr);
        if (cancel) {
            tap(centre(*g->cancelButton));
        } else {
            hold(*g->holdButton, 3.1);
            // The offered digits differ, so when button 0 holds the answer button 1 cannot;
            // otherwise button 0 is itself wrong.
            const int wrong = g->digits[0] == g->answer ? 1 : 0;
            tap(centre(*g->digitButtons[wrong]));
        }
        frames(1);
        EXPECT_EQ(gate(), nullptr);
        runFor(1.0);
        EXPECT_TRUE(openedUrls().empty());
    }
}

TEST_F(GrownUpsGateTest, OfferedDigitsDifferAndNameTheWord) {
    parentalGateForRun = true;
    for (int round = 0; round < 20; ++round) {
        AdmobHelper::showMoreApps("x");
        GrownUpsGate* g = gate();
        ASSERT_NE(g, nullptr);
        int matches = 0;
        for (int i = 0; i < GrownUpsGate::kChoices; ++i) {
            // The comparison adds 0 or 1, so a total of 1 means the answer is offered exactly
            // once. Starting j at i + 1 compares each pair once and never a digit with itself.
            matches += g->digits[i] == g->answer;
            for (int j = i + 1; j < GrownUpsGate::kChoices; ++j)
                EXPECT_NE(g->digits[i], g->digits[j]);
        }
        EXPECT_EQ(matches, 1);
        constexpr const char* kWords[] = {"one", "two",   "three", "four", "five",
                                          "six", "seven", "eight", "nine"};
        // Answers count from 1 and the table from 0, so answer 3 reads kWords[2], "three". The
        // lookup relies on answers from 1 to 9.
        EXPECT_EQ(g->word->string(), kWords[g->answer - 1]);
        // Cancelling closes this round's gate, so the next round starts with none open.
        tap(centre(*g->cancelButton));
        frames(1);
    }
}

// The banner's own tap goes through the gate too, and the gate's touches win over the banner's.
TEST_F(GrownUpsGateTest, HouseBannerTapWaitsForTheGate) {
    parentalGateForRun = true;
    deviceOrientation = 2;
    auto scene = engine::Scene::create();
    scene->addChild(MyAds::create(), MyAds::kZOrder, MyAds::kTag);
    Director::get().replaceScene(scene);
    frames(1);
    recordingHost().connected = true;
    HostCalls::HideBannerAd();
    runFor(0.2);
    const engine::Vec2 onBanner{384, 50};
    tap(onBanner);
    GrownUpsGate* g = gate();
    ASSERT_NE(g, nullptr);
    // The same point is tapped again with the gate up. The banner must not react, and the count of
    // exactly one link after the answer shows that this tap queued no second opening.
    tap(onBanner);
    frames(1);
    EXPECT_TRUE(openedUrls().empty());
    answer(*g);
    ASSERT_EQ(openedUrls().size(), 1u);
    // BannerNo counts from 1, so banner 1 goes to houseBannerLinks[0].
    EXPECT_EQ(openedUrls().back(), houseBannerLinks[BannerNo - 1]);
}

// The director is paused before the gate opens, yet the hold must still reach its time. After the
// cancel the pause must be in force again, so a gate that left the director running would fail
// here.
TEST_F(GrownUpsGateTest, HoldCountsUnderAPausingPopupAndThePauseComesBack) {
    parentalGateForRun = true;
    Director::get().pause();
    AdmobHelper::showMoreApps("x");
    GrownUpsGate* g = gate();
    ASSERT_NE(g, nullptr);
    hold(*g->holdButton, 3.1);
    EXPECT_TRUE(g->digitButtons[0]->isVisible());
    tap(centre(*g->cancelButton));
    frames(1);
    EXPECT_TRUE(Director::get().isPaused());
}

} // namespace
