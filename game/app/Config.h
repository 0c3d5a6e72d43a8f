#pragma once

#include <array>
#include <string>

// Built-in settings: links and identifiers the game only passes on. They hold our values from
// the start; the desktop program may replace some from its command line before launching.

extern std::string developerPageLink;
extern std::string storePageLink;
extern std::string facebookPageLink;
extern std::string twitterPageLink;
extern std::string youtubeChannelLink;
extern std::string privacyPolicyLink;

// Scheme and host (and port, if any) the web-service paths are appended to, without a final '/'.
extern std::string promoServiceHost;

// Store pages of the games the three house banners advertise: entry BannerNo - 1.
extern std::array<std::string, 3> houseBannerLinks;

// Handed to the host at start (initGameViaNative) to set up its ad networks.
extern std::string admobAppId;
extern std::string admobBannerUnitId;
extern std::string admobInterstitialUnitId;
extern std::string admobRewardedUnitId;

// A tester's shortcut: the next button of cooking steps 1 to 3 works from the start. Off unless
// the desktop program's --debug turns it on.
extern bool isDebug;

// Calm mode for this run only, whatever "calmMode" holds: the desktop program's --calm.
extern bool calmModeForRun;

// The grown-ups' gate for this run only, whatever "parentalGate" holds: the desktop program's
// --parental-gate.
extern bool parentalGateForRun;
