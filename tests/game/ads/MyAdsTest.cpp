/*
 * Runs the banner layer on simulated frames against a host that records its calls, and checks
 * where the banners stand, which one is seen and what a tap opens. The layer decides on a tick ten
 * times a second, so the tests count time in steps of 0.1 s. Its inputs and its rotation are
 * globals: they are set before a screen is opened, and BannerNo and BannerSec carry over from one
 * screen to the next. A test therefore sets the globals, opens a screen, lets ticks pass and then
 * reads the layer, the host's calls and the opened links.
 */
#include "tests/support/GameTest.h"
#include "tests/support/Shots.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "game/ads/MyAds.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/HostCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Scene;
using engine::Vec2;

class MyAdsTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        deviceOrientation = 2; // start-up's choice at 768 x 1024
    }
    void TearDown() override {
        // The running scene is dropped before the textures its sprites draw with, and the base
        // class comes last, in the reverse order of SetUp.
        Director::get().reset();
        engine::TextureCache::get().removeAllTextures();
        GameTest::TearDown();
    }

    // A screen holding the banner layer as every screen adds it; it runs from the next frame.
    MyAds* openScreen() {
        auto scene = Scene::create();
        MyAds* ads = scene->addChild(MyAds::create(), MyAds::kZOrder, MyAds::kTag);
        // The first screen of a test has nothing to replace; later ones take the place of the
        // running scene.
        if (Director::get().runningScene())
            Director::get().replaceScene(scene);
        else
            Director::get().runWithScene(scene);
        frames(1);
        return ads;
    }

    // The house banners a player can see, bottom to top (numbers 1 to 3).
    static std::vector<int> seenBanners(const MyAds& ads) {
        // A banner counts as seen only when visible and fully opaque, as the layer switches
        // banners by opacity.
        std::vector<int> seen;
        for (int i = 0; i < 3; ++i)
            if (ads.banners[i]->isVisible() && ads.banners[i]->opacity() == 255)
                seen.push_back(i + 1);
        return seen;
    }

    // Looks at opacity alone, and the get-it button must be gone together with the three banners.
    static bool houseBannerHidden(const MyAds& ads) {
        for (auto* banner : ads.banners)
            if (banner->opacity() != 0)
                return false;
        return ads.getItButton->opacity() == 0;
    }

    // The house banner is wanted: online, and the network has no banner for us.
    void wantHouseBanner() {
        recordingHost().connected = true;
        HostCalls::HideBannerAd();
    }

    // The middle of a banner at the bottom of the 768 x 1024 screen.
    static constexpr Vec2 kOnBanner{384, 50};
};

TEST_F(MyAdsTest, BlockSitsByOrientationAndPlace) {
    struct Case {
        int orientation, location;
        float width, height;
        float blockWidth; // of the picture: the landscape block is wider
        Vec2 expected;
    };
    // The design is 1024 x 768 for orientation 1 and 768 x 1024 for 2, stretched to the screen. At
    // 1080 x 1920 that is 1080 / 768 = 1.40625 across and 1920 / 1024 = 1.875 up, so a block at
    // height 50 lands at 93.75. Places other than 1 and 2 leave the block at the origin.
    const Case cases[] = {
        {1, 1, 2048, 1536, 1024, {1024, 1434}},
        {1, 2, 2048, 1536, 1024, {1024, 100}},
        {2, 1, 1080, 1920, 768, {540, 973 * 1.875f}},
        {2, 2, 1080, 1920, 768, {540, 50 * 1.875f}},
        {2, 3, 1080, 1920, 768, {0, 0}},
        {1, 0, 2048, 1536, 1024, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << ", location " << c.location);
        deviceOrientation = c.orientation;
        bannerAdLocation = c.location;
        useSize(c.width, c.height);
        // Created after the globals and the screen size are set, and never put into a scene, so no
        // tick has run when it is checked.
        auto ads = MyAds::create();
        const float sx = c.width / (c.orientation == 1 ? 1024 : 768);
        const float sy = c.height / (c.orientation == 1 ? 768 : 1024);
        EXPECT_FLOAT_EQ(ads->bannerBlock->contentSize().width, c.blockWidth);
        EXPECT_FLOAT_EQ(ads->bannerBlock->position().x, c.expected.x);
        EXPECT_FLOAT_EQ(ads->bannerBlock->position().y, c.expected.y);
        EXPECT_FLOAT_EQ(ads->bannerBlock->scaleX(), sx);
        EXPECT_FLOAT_EQ(ads->bannerBlock->scaleY(), sy);
        // The block stretches with both factors, but the banners and their touch area take the
        // smaller one for both axes and so keep their proportions.
        EXPECT_FLOAT_EQ(ads->scaleMin, std::min(sx, sy));
        for (auto* node :
             {static_cast<engine::Node*>(ads->banners[0]), static_cast<engine::Node*>(ads->banners[2]),
              static_cast<engine::Node*>(ads->bannerTouch)}) {
            EXPECT_EQ(node->position(), ads->bannerBlock->position());
            EXPECT_FLOAT_EQ(node->scaleX(), ads->scaleMin);
            EXPECT_FLOAT_EQ(node->scaleY(), ads->scaleMin);
        }
        // Nothing is seen before the first tick has decided.
        EXPECT_FALSE(ads->bannerBlock->isVisible());
        EXPECT_TRUE(houseBannerHidden(*ads));
    }
}

// The touch area is invisible, the get-it button on it is not.
TEST_F(MyAdsTest, GetItButtonIsSeenOnTheHouseBanner) {
    wantHouseBanner();
    MyAds* ads = openScreen();
    runFor(0.2);
    enableDrawing();
    frames(1);
    const engine::Image shot = screen();
    // World y counts up from the bottom and picture rows count down from the top, so y 0 is row
    // height - 1.
    auto at = [&shot](Vec2 world) { return shot.pixel(int(world.x), shot.height() - 1 - int(world.y)); };

    const auto button =
        at(ads->bannerTouch->convertToWorldSpace(ads->getItButton->position() + Vec2(-58, 0)));
    EXPECT_TRUE(button[1] > 150 && button[1] > button[0] && button[1] > button[2]) << "green get-it button";
    // Left of the button, between the words and it: banner 1's pink, not lightened by the area.
    const auto banner = at(ads->bannerTouch->convertToWorldSpace({520, 30}));
    // The same point in the picture file, which is 90 high: 30 from the bottom is row 60.
    const auto bare = engine::Image::fromFile("banner_ad_1.png").pixel(520, 90 - 30);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(banner[i], bare[i], 8) << "channel " << i;
}

TEST_F(MyAdsTest, ScreenWithoutBannerHidesTheNetworkBannerOnEveryTick) {
    AdManage = true;
    wantHouseBanner();
    MyAds* ads = openScreen();
    runFor(1.0);
    // Ten ticks in one second, and the network's banner is hidden again on each of them.
    EXPECT_EQ(recordingHost().names(), std::vector<std::string>(10, "hideAd"));
    EXPECT_EQ(recordingHost().count("isConnected"), 0);
    EXPECT_FALSE(ads->bannerBlock->isVisible());
    EXPECT_TRUE(houseBannerHidden(*ads));
    EXPECT_EQ(BannerSec, 0) << "the rotation waits while no banner is wanted";
}

// The tick's choice between the network's banner and ours.
TEST_F(MyAdsTest, EachTickChoosesNetworkOrHouseBanner) {
    struct Case {
        bool connected, networkHasNoBanner;
        const char* call;
        bool houseShown;
    };
    // The network's banner needs both a connection and a banner to show. Offline, the house banner
    // comes whatever the flag says.
    const Case cases[] = {
        {true, false, "showAd", false},
        {true, true, "hideAd", true},
        {false, false, "hideAd", true},
        {false, true, "hideAd", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "connected " << c.connected << ", no network banner " << c.networkHasNoBanner);
        // The host's record outlives a screen, so without this the calls of the earlier case would
        // be counted again.
        recordingHost().clear();
        recordingHost().connected = c.connected;
        // Mind the sense of this flag: true means that the network has no banner and the house
        // banner is wanted.
        IsBannerShow = c.networkHasNoBanner;
        MyAds* ads = openScreen();
        runFor(0.5);
        EXPECT_EQ(recordingHost().names(), std::vector<std::string>(5, c.call));
        // Connection queries are counted separately; names() above holds just the banner calls.
        EXPECT_EQ(recordingHost().count("isConnected"), 5);
        EXPECT_TRUE(ads->bannerBlock->isVisible());
        EXPECT_EQ(houseBannerHidden(*ads), !c.houseShown);
    }
}

TEST_F(MyAdsTest, AfterHideBannerAdTheHouseBannerShowsAtOnceAndTurnsEverySixSeconds) {
    recordingHost().connected = true;
    MyAds* ads = openScreen();
    runFor(1.0);
    EXPECT_TRUE(houseBannerHidden(*ads));

    HostCalls::HideBannerAd();
    // Cleared after HideBannerAd, so that the record holds nothing but what the next tick does.
    recordingHost().clear();
    runFor(0.1);
    EXPECT_EQ(recordingHost().names(), std::vector<std::string>{"hideAd"});
    EXPECT_EQ(seenBanners(*ads), std::vector<int>{1});

    // Every 60 ticks a new banner, counting from the tick that showed the first one.
    runFor(5.8);
    // One tick showed banner 1 and 58 more have passed. The 60th, first in the loop below, brings
    // banner 2.
    EXPECT_EQ(BannerNo, 1);
    // After banner 3 the rotation starts over at 1.
    const int order[] = {2, 3, 1, 2};
    for (int expected : order) {
        SCOPED_TRACE(testing::Message() << "turn to banner " << expected);
        runFor(0.1);
        EXPECT_EQ(BannerNo, expected);
        EXPECT_EQ(seenBanners(*ads), std::vector<int>{expected});
        EXPECT_EQ(ads->getItButton->opacity(), 255);
        runFor(5.9);
        EXPECT_EQ(BannerNo, expected) << "no turn before 6 s";
    }
}

TEST_F(MyAdsTest, TapOnTheShownBannerOpensItsGame) {
    wantHouseBanner();
    MyAds* ads = openScreen();
    const char* logs[] = {"Open Link 1", "Open Link 2", "Open Link3"};
    for (int turn = 0; turn < 3; ++turn) {
        // The first wait lets banner 1 appear; six seconds more bring the next banner on each
        // later turn.
        runFor(turn == 0 ? 0.2 : 6.0);
        const int shown = seenBanners(*ads).back();
        // The banner on screen and the global must agree, since the link expected below is chosen
        // by the number seen.
        ASSERT_EQ(shown, BannerNo);
        audio().clear();
        tap(kOnBanner);
        ASSERT_EQ(openedUrls().size(), static_cast<size_t>(turn + 1));
        EXPECT_EQ(openedUrls().back(), houseBannerLinks[shown - 1]);
        EXPECT_TRUE(logged("Banner no is " + std::to_string(shown)));
        EXPECT_TRUE(logged(logs[shown - 1]));
        EXPECT_EQ(audio().effectsPlayed(), std::vector<std::string>{"button.mp3"});
    }
    EXPECT_TRUE(logged("Move: X= 384.000000  and  Y=50.000000"));
}

TEST_F(MyAdsTest, TapsOutsideTheBannerOrOnAnUnseenBannerOpenNothing) {
    struct Case {
        const char* what;
        bool houseWanted;
        Vec2 where;
    };
    // The second point is at the banner's height but beside it. In the third case the point is
    // right, but the house banner there is unseen and must not react.
    const Case cases[] = {
        {"above the banner", true, {384, 300}},
        {"left of the banner", true, {10, 50}},
        {"on the network's banner", false, kOnBanner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recordingHost().connected = true;
        IsBannerShow = c.houseWanted;
        openScreen();
        runFor(0.5);
        audio().clear();
        tap(c.where);
        // The links are not cleared between cases, so one opened by mistake fails the later cases
        // too.
        EXPECT_TRUE(openedUrls().empty());
        EXPECT_TRUE(audio().effectsPlayed().empty());
    }
}

TEST_F(MyAdsTest, TapBeforeTheFirstTickOpensNothing) {
    wantHouseBanner();
    openScreen();
    // Two frames in all have run, less than the 0.1 s to the first tick, so the banner is wanted
    // but not yet seen.
    frames(1);
    tap(kOnBanner);
    EXPECT_TRUE(openedUrls().empty());
}

TEST_F(MyAdsTest, SecondAccountUsesItsOwnBannersWithoutGetItButton) {
    // Set before the screen opens, because the layer picks its pictures when it is created.
    AccountNo = 2;
    wantHouseBanner();
    MyAds* ads = openScreen();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ads->banners[i]->texture(), engine::TextureCache::get().textureForKey(
                                                  "banner_ad_h4w" + std::to_string(i + 1) + ".png"));
    // For this account the button is moved far off the screen and scaled to nothing, while the
    // banner itself still takes taps.
    EXPECT_EQ(ads->getItButton->position(), Vec2(6300, 420));
    EXPECT_EQ(ads->getItButton->scaleX(), 0);
    EXPECT_EQ(ads->getItButton->scaleY(), 0);

    runFor(0.2);
    EXPECT_EQ(seenBanners(*ads), std::vector<int>{1});
    tap(kOnBanner);
    EXPECT_EQ(openedUrls(), std::vector<std::string>{houseBannerLinks[0]});
}

TEST_F(MyAdsTest, RotationCarriesOnIntoTheNextScreen) {
    wantHouseBanner();
    openScreen();
    runFor(7.0); // banner 2 since 6 s, 10 ticks into its turn
    ASSERT_EQ(BannerNo, 2);
    // Of the 70 ticks the 60th turned to banner 2, and ten have been counted since.
    ASSERT_EQ(BannerSec, 10);

    MyAds* next = openScreen();
    EXPECT_EQ(seenBanners(*next), std::vector<int>{}) << "nothing seen before its first tick";
    runFor(0.1);
    EXPECT_EQ(seenBanners(*next), std::vector<int>{2}) << "the new screen shows the banner whose turn it is";
    tap(kOnBanner);
    EXPECT_EQ(openedUrls(), std::vector<std::string>{houseBannerLinks[1]});
    // The turn counts on: banner 3 comes 6 s after banner 2 came, not 6 s after this screen.
    runFor(4.8);
    // The counter stood at 10; one tick and 48 more make 59, so the turn is due on the very next
    // tick.
    EXPECT_EQ(BannerNo, 2);
    runFor(0.1);
    EXPECT_EQ(BannerNo, 3);
    EXPECT_EQ(seenBanners(*next), std::vector<int>{3});
}

// The banner area for looking at by eye: DK_SHOTS=<folder> writes house_banner_<w>x<h>.png there.
TEST_F(MyAdsTest, Screenshots) {
    const std::string dir = testsupport::shotsFolder();
    if (dir.empty())
        GTEST_SKIP() << "set DK_SHOTS to a folder to write the pictures";
    const float sizes[][2] = {{768, 1024}, {1080, 1920}, {1024, 768}};
    for (const auto& size : sizes) {
        // Drops the screen of the size before, so that the next one is built afresh for its own
        // size and orientation.
        Director::get().reset();
        useSize(size[0], size[1]);
        deviceOrientation = size[0] > size[1] ? 1 : 2;
        wantHouseBanner();
        openScreen();
        // Long enough for the rotation to have turned at least once, so the picture shows a
        // settled banner.
        runFor(6.5);
        EXPECT_TRUE(shootScreen(dir, "house_banner"));
    }
}

} // namespace
