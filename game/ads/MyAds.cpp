#include "game/ads/MyAds.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"

#include <cstdio>

using engine::Vec2;

namespace {

constexpr const char* kLogTag = "MyAds";
// 60 ticks of 0.1 s: each house banner stays 6 s.
constexpr int kTicksPerBanner = 60;
// WhichGame 1, 2, 3 shows banner 2, 3, 1.
constexpr int kBannerForTurn[] = {0, 2, 3, 1};
constexpr const char* kOpenLinkLog[] = {"Open Link 1", "Open Link 2", "Open Link3"};

struct BlockPlace {
    int orientation, location;
    Vec2 design;
};
// Where the banner block sits, by deviceOrientation and bannerAdLocation, in design points.
constexpr BlockPlace kBlockPlaces[] = {
    {kOrientationLandscape, kBannerAtTop, {512, 717}},
    {kOrientationLandscape, kBannerAtBottom, {512, 50}},
    {kOrientationPortrait, kBannerAtTop, {384, 973}},
    {kOrientationPortrait, kBannerAtBottom, {384, 50}},
};

} // namespace

std::shared_ptr<MyAds> MyAds::create() {
    return makeLayer<MyAds>();
}

std::shared_ptr<engine::Scene> MyAds::createScene() {
    return makeScreenScene<MyAds>();
}

MyAds::MyAds()
    : visibleSize(engine::Director::get().visibleSize()),
      visibleOrigin(engine::Director::get().visibleOrigin()) {}

void MyAds::init() {
    design =
        DesignSpace::of(visibleSize, deviceOrientation == kOrientationLandscape ? DesignSpace::kLandscape
                                                                                : DesignSpace::kPortrait);
    scaleX = design.scaleX;
    scaleY = design.scaleY;
    scaleAverage = design.scaleAverage;
    scaleMin = design.scaleMin;

    bannerBlock = addChild(engine::Sprite::create(
        deviceOrientation == kOrientationLandscape ? "block_landscape.png" : "block_portraint.png"));
    bannerBlock->setScale(scaleX, scaleY);
    for (const auto& place : kBlockPlaces)
        if (place.orientation == deviceOrientation && place.location == bannerAdLocation)
            bannerBlock->setPosition(design.screen(place.design));

    char name[32];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, AccountNo == 1 ? "banner_ad_%d.png" : "banner_ad_h4w%d.png", i + 1);
        banners[i] = addChild(engine::Sprite::create(name));
        banners[i]->setPosition(bannerBlock->position());
        banners[i]->setScale(scaleMin);
    }

    bannerTouch = addChild(engine::Sprite::create("banner_touch.png"));
    bannerTouch->setPosition(bannerBlock->position());
    bannerTouch->setScale(scaleMin);
    // An invisible hit area. Opacity passes on to children here, so opacity 0 would hide the
    // get-it button on it as well: the area draws none of its colour instead.
    bannerTouch->setColorMask({false, false, false, false});

    getItButton = bannerTouch->addChild(engine::Sprite::create("BT_get_it.png"));
    getItButton->setPosition(630, 42);
    if (AccountNo == 2) {
        // These banners carry their own call to action: the button goes far away and vanishes.
        getItButton->setPosition(6300, 420);
        getItButton->setScale(0);
    }

    bannerBlock->setVisible(false);
    setHouseBannerOpacity(0);
    // Only the banner BannerNo names is seen, so that a tap opens the game that is shown, also
    // before the first turn and on a screen built in the middle of the rotation.
    showOnlyBanner(BannerNo);

    touchListener = engine::TouchAllAtOnceListener::create();
    touchListener->onTouchesBegan = [this](const auto& touches) { onTouchesBegan(touches); };
    touchListener->onTouchesMoved = [this](const auto& touches) { onTouchesMoved(touches); };
    touchListener->onTouchesEnded = [this](const auto& touches) { onTouchesEnded(touches); };
    engine::EventDispatcher::get().addListener(touchListener, this);

    schedule([this](float dt) { checkSchedule(dt); }, "checkSchedule", 0.1f);
}

void MyAds::setHouseBannerOpacity(int opacity) {
    getItButton->setOpacity(opacity);
    for (auto* banner : banners)
        banner->setOpacity(opacity);
}

void MyAds::checkSchedule(float) {
    if (AdManage) {
        bannerBlock->setVisible(false);
        setHouseBannerOpacity(0);
        AdmobHelper::hideAd();
        return;
    }
    bannerBlock->setVisible(true);
    const bool connected = AdmobHelper::isInternetConnected();
    if (connected && !IsBannerShow) {
        AdmobHelper::showAd();
        setHouseBannerOpacity(0);
        return;
    }

    // The network has no banner for us (or no connection): our own banner takes the area.
    AdmobHelper::hideAd();
    setHouseBannerOpacity(255);
    if (++BannerSec != kTicksPerBanner)
        return;
    BannerSec = 0;
    if (WhichGame == 3)
        WhichGame = 0;
    ++WhichGame;
    BannerNo = kBannerForTurn[WhichGame];
    showOnlyBanner(BannerNo);
}

void MyAds::showOnlyBanner(int number) {
    for (int i = 0; i < 3; ++i)
        banners[i]->setVisible(i + 1 == number);
}

void MyAds::TouchStatus(bool on) {
    touchListener->setEnabled(on);
}

void MyAds::DelayTask(int) {}

void MyAds::trackTouch(const engine::Touch& touch) {
    touchLocal = bannerBlock->convertToNodeSpace(touch.location);
    touchWorld = convertToNodeSpace(touch.location);
}

void MyAds::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    trackTouch(*touches.front());
    if (!bannerTouch->boundingBox().containsPoint(touchWorld) || getItButton->opacity() == 0)
        return;
    engine::audio().playEffect("button.mp3");
    engine::log(kLogTag, "Banner no is %d", BannerNo);
    if (BannerNo < 1 || BannerNo > 3)
        return;
    engine::log(kLogTag, "%s", kOpenLinkLog[BannerNo - 1]);
    AdmobHelper::openLink(houseBannerLinks[BannerNo - 1]);
}

void MyAds::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    trackTouch(*touches.front());
}

void MyAds::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    trackTouch(*touches.front());
    engine::log(kLogTag, "Move: X= %f  and  Y=%f", touchWorld.x, touchWorld.y);
    engine::log(kLogTag, "temp: X= %f  and  Y=%f", touchLocal.x, touchLocal.y);
}
