/*
 * Defines the links, ad identifiers and run switches as mutable globals, so a value replaced
 * before launching is the one later readers get. The strings are built during static
 * initialisation, so globals in other source files must not read them in their own constructors.
 */
#include "game/app/Config.h"

std::string developerPageLink = "https://play.google.com/store/apps/developer?id=Quillarbo";
std::string storePageLink = "https://play.google.com/store/apps/details?id=com.quillarbo.brightcupsgardens";
std::string facebookPageLink = "https://www.facebook.com/quillarbo";
std::string twitterPageLink = "https://twitter.com/quillarbo";
std::string youtubeChannelLink = "https://www.youtube.com/@quillarbo";
std::string privacyPolicyLink = "https://www.quillarbo.com/privacy";

std::string promoServiceHost = "https://promo.quillarbo.com";

// The order must match the banner pictures: on turn 1 MyAds shows banner 2, and a tap opens entry
// 1, the second link.
std::array<std::string, 3> houseBannerLinks = {
    "https://play.google.com/store/apps/details?id=com.quillarbo.cupcakeparlour",
    "https://play.google.com/store/apps/details?id=com.quillarbo.pizzacorner",
    "https://play.google.com/store/apps/details?id=com.quillarbo.icecreamtruck",
};

// Google's published AdMob sample identifiers: they serve test ads only, so a development
// build can never earn or be flagged for invalid clicks.
std::string admobAppId = "ca-app-pub-3940256099942544~3347511713";
std::string admobBannerUnitId = "ca-app-pub-3940256099942544/6300978111";
std::string admobInterstitialUnitId = "ca-app-pub-3940256099942544/1033173712";
std::string admobRewardedUnitId = "ca-app-pub-3940256099942544/5224354917";

bool isDebug = false;
// isCalmMode ORs this with the saved setting: true forces calm, false leaves the choice to the
// setting.
bool calmModeForRun = false;
bool parentalGateForRun = false;
