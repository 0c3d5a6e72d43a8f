// The pop-ups' own buttons that leave the game, with the grown-ups' gate on: each waits for the
// gate's answer, and a cancelled gate opens nothing.
#include "tests/game/popups/PopupScreen.h"
#include "tests/support/GateDriving.h"

#include "engine/nodes/Sprite.h"
#include "game/app/Config.h"
#include "game/app/Gate.h"
#include "game/app/Globals.h"
#include "game/gate/GrownUpsGate.h"
#include "game/popups/RingAlertExtra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A button of a pop-up that leaves the game, and how to tell that it went.
struct GatedButton {
    const char* name;
    int variant;
    // In a cooking step: the exit question there has the rate-us button.
    int indexScene;
    // A social link (by its place in linkButtons), or -1 for the button of that picture.
    int link;
    const char* picture;
    // The host call it makes, or null when the platform opens the link.
    const char* hostCall;
    // Where it goes: the link opened, or the host call's argument; empty for none.
    const std::string* target;
};

const GatedButton kButtons[] = {
    {"facebook", RingAlertExtra::kSocial, 0, 0, nullptr, nullptr, &facebookPageLink},
    {"twitter", RingAlertExtra::kSocial, 0, 1, nullptr, nullptr, &twitterPageLink},
    {"youtube", RingAlertExtra::kSocial, 0, 2, nullptr, nullptr, &youtubeChannelLink},
    {"privacy", RingAlertExtra::kSocial, 0, 3, nullptr, nullptr, &privacyPolicyLink},
    {"rate us", RingAlertExtra::kExit, 1, -1, "BT_Exit_Rateus.png", "showMoreApps", &storePageLink},
    {"watch video", RingAlertExtra::kVideoOffer, 1, -1, "BT_video_ad.png", "loadAdcolony_Reward", nullptr},
};

// The social board has sprung in by then, the other boards have popped.
constexpr double kSettled = 1.4;
// Longer than any button's own delay before it leaves (the social links wait 0.1 s).
constexpr double kAfterTap = 0.5;

class GatedPopupTest : public testsupport::GateDriving<testsupport::PopupTest> {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        installGrownUpsGate();
        parentalGateForRun = true;
    }
    void TearDown() override {
        setGateOpener({});
        parentalGateForRun = false;
        PopupTest::TearDown();
    }

    int went(const GatedButton& b) {
        return b.hostCall ? recordingHost().count(b.hostCall) : static_cast<int>(openedUrls().size());
    }

    // The button's pop-up on a fresh screen, settled, and the button tapped; how often the
    // button's way out had gone before the tap.
    int tapButton(const GatedButton& b) {
        resetScreens();
        indexScene = b.indexScene;
        RingAlertExtra* popup = openScreen()->open(b.variant);
        runFor(kSettled);
        const int before = went(b);
        if (b.link >= 0)
            tap(worldOf(popup->linkButtons[b.link]));
        else
            tapItem(popup, b.picture);
        runFor(kAfterTap);
        return before;
    }

    void expectWentTo(const GatedButton& b) {
        if (!b.target)
            return;
        if (b.hostCall)
            EXPECT_EQ(recordingHost().lastArgs(b.hostCall), std::vector<std::string>{*b.target});
        else
            EXPECT_EQ(openedUrls().back(), *b.target);
    }
};

TEST_F(GatedPopupTest, EachButtonWaitsForTheAnswerAndCancelOpensNothing) {
    for (const GatedButton& b : kButtons) {
        for (bool answered : {true, false}) {
            SCOPED_TRACE(std::string(b.name) + (answered ? ", answered" : ", cancelled"));
            const int before = tapButton(b);
            GrownUpsGate* g = gate();
            ASSERT_NE(g, nullptr) << "the button opened the gate";
            EXPECT_EQ(went(b), before) << "nothing opens before the answer";
            if (answered) {
                answer(*g);
            } else {
                tap(centre(*g->cancelButton));
                frames(1);
            }
            EXPECT_EQ(gate(), nullptr);
            runFor(1);
            EXPECT_EQ(went(b), before + (answered ? 1 : 0)) << "once on the answer, never on cancel";
            if (answered)
                expectWentTo(b);
        }
    }
}

} // namespace
