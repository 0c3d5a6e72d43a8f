/*
 * Calls the HostCalls entry points as the platform host would, both from the test's thread and
 * from another one. Flags and settings change within the call, while the message box and the end
 * of the game wait until frames(1) runs the next frame. A watched video unlocks the item held in
 * requestVideoItemIndex, so that index has to be set first.
 */
#include "tests/support/GameTest.h"

#include "engine/core/Director.h"
#include "engine/storage/Settings.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/HostCalls.h"
#include "game/app/Keys.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using engine::Settings;
using testsupport::GameTest;

class HostCallsTest : public GameTest {};

TEST_F(HostCallsTest, InitGameHandsTheAdIdentifiersToTheHost) {
    HostCalls::initGameViaNative();
    EXPECT_EQ(recordingHost().names(), std::vector<std::string>{"loadApp"});
    EXPECT_EQ(recordingHost().lastArgs("loadApp"),
              (std::vector<std::string>{admobAppId, admobBannerUnitId, admobInterstitialUnitId,
                                        admobRewardedUnitId, "", ""}));
}

TEST_F(HostCallsTest, AWatchedVideoUnlocksOnlyTheRequestedItem) {
    requestVideoItemIndex = 3;
    HostCalls::myCppFunction();
    EXPECT_TRUE(Settings::get().getBool(keys::V4VC_PlayVideo(3)));
    // Items 2 and 4 would reveal an index that is off by one, 13 and 30 a key matched on only part
    // of its number.
    for (int other : {0, 1, 2, 4, 13, 30})
        EXPECT_FALSE(Settings::get().getBool(keys::V4VC_PlayVideo(other))) << other;
    EXPECT_EQ(requestVideoItemIndex, 3);
    EXPECT_TRUE(recordingHost().calls().empty());
}

TEST_F(HostCallsTest, FlagsFollowTheHostsAnswers) {
    struct Case {
        void (*call)();
        const std::atomic<bool>* flag;
        bool before, after;
    };
    const Case cases[] = {
        {&HostCalls::ShowBannerAd, &IsBannerShow, true, false},
        {&HostCalls::HideBannerAd, &IsBannerShow, false, true},
        {&HostCalls::AvailAd, &isAvail, false, true},
        {&HostCalls::NotAvailAd, &isAvail, true, false},
    };
    for (const Case& c : cases) {
        // Both flags start from the same value, the opposite of the expected result, so the call
        // has to write its own flag and any stray write to the other one shows.
        IsBannerShow = isAvail = c.before;
        c.call();
        EXPECT_EQ(c.flag->load(), c.after);
        // Each call writes its own flag only.
        const std::atomic<bool>* other = c.flag == &isAvail ? &IsBannerShow : &isAvail;
        EXPECT_EQ(other->load(), c.before);
    }
}

TEST_F(HostCallsTest, MessageAndEndWaitForTheMainThreadsNextFrame) {
    HostCalls::myInternetMessage();
    HostCalls::endGame();
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_FALSE(engine::Director::get().hasEnded());

    frames(1);
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].title, "No Ad to show");
    EXPECT_EQ(messageBoxes()[0].message, "");
    EXPECT_TRUE(engine::Director::get().hasEnded());
}

TEST_F(HostCallsTest, TheHostsOwnThreadMayCallEveryEntryPoint) {
    requestVideoItemIndex = 2;
    std::thread hostThread([] {
        HostCalls::AvailAd();
        HostCalls::HideBannerAd();
        HostCalls::myCppFunction();
        HostCalls::myInternetMessage();
    });
    // Joining first guarantees that the thread's writes are finished and visible to the checks;
    // the message is still waiting for a frame.
    hostThread.join();
    EXPECT_TRUE(isAvail);
    EXPECT_TRUE(IsBannerShow);
    EXPECT_TRUE(Settings::get().getBool(keys::V4VC_PlayVideo(2)));
    frames(1);
    EXPECT_EQ(messageBoxes().size(), 1u);
}

} // namespace
