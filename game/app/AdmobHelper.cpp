/*
 * Passes the game's requests on to the host or, for web links, to the platform; calls that start a
 * rewarded video or leave the game are wrapped in a lambda for throughGate, and the rest go
 * straight through.
 */
#include "game/app/AdmobHelper.h"

#include "engine/system/Platform.h"
#include "game/app/Gate.h"
#include "game/app/Host.h"

void AdmobHelper::hideAd() {
    // MyAds repeats this on each tick without a network banner, so the host gets it many times in
    // a row.
    host().hideAd();
}
void AdmobHelper::showAd() {
    host().showAd();
}
void AdmobHelper::loadAdmob() {
    host().loadAdmob();
}
void AdmobHelper::isAvailAd() {
    host().isAvailAd();
}
void AdmobHelper::loadAdcolony_Reward() {
    throughGate([] { host().loadAdcolony_Reward(); });
}
void AdmobHelper::setValueForCheckScreen(const std::string& value) {
    host().setValueForCheckScreen(value);
}
void AdmobHelper::showMoreApps(const std::string& link) {
    // The link is captured by value, so the lambda stays valid even if it runs after the caller's
    // string is gone.
    throughGate([link] { host().showMoreApps(link); });
}
void AdmobHelper::openLink(const std::string& url) {
    throughGate([url] { engine::openURL(url); });
}

void AdmobHelper::loadApp(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d, const std::string& e, const std::string& f) {
    host().loadApp(a, b, c, d, e, f);
}

void AdmobHelper::SaveImageAndroidJNI() {
    host().SaveImageAndroidJNI();
}
void AdmobHelper::ShareImageJNI() {
    host().ShareImageJNI();
}
bool AdmobHelper::isInternetConnected() {
    // MyAds asks up to ten times a second, so a slow answer would hold up the main thread.
    return host().isConnected();
}
