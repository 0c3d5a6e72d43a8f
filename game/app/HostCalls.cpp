#include "game/app/HostCalls.h"

#include "engine/core/Director.h"
#include "engine/core/MainThread.h"
#include "engine/storage/Settings.h"
#include "engine/system/Platform.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Keys.h"

void HostCalls::initGameViaNative() {
    AdmobHelper::loadApp(admobAppId, admobBannerUnitId, admobInterstitialUnitId, admobRewardedUnitId, "", "");
}

void HostCalls::myCppFunction() {
    // requestVideoItemIndex is written on the main thread before the video is asked for, and the
    // video plays for seconds in between: the value read here is the one of that request.
    engine::Settings::get().setBool(keys::V4VC_PlayVideo(requestVideoItemIndex), true);
    ++rewardsGranted;
}

void HostCalls::myInternetMessage() {
    engine::runOnMainThread([] { engine::messageBox("", "No Ad to show"); });
}

void HostCalls::AvailAd() {
    isAvail = true;
}
void HostCalls::NotAvailAd() {
    isAvail = false;
}
void HostCalls::ShowBannerAd() {
    IsBannerShow = false;
}
void HostCalls::HideBannerAd() {
    IsBannerShow = true;
}

void HostCalls::endGame() {
    engine::runOnMainThread([] { engine::Director::get().end(); });
}
