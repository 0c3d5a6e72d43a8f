#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace engine {
class Texture;
}

// The state every screen shares. Screens hand each other data only through these and the
// persisted keys (Keys.h). Main thread only, except the two flags the host writes from its own
// thread, which are atomics of one byte.

inline constexpr int kWebEntries = 100;
using WebTexts = std::array<std::string, kWebEntries>;
using WebTextures = std::array<std::shared_ptr<engine::Texture>, kWebEntries>;

extern int LevelNumber;
extern int indexScene;
// indexScene: the title screen, or a cooking step or the final photo screen entered since.
inline constexpr int kSceneTitle = 0;
inline constexpr int kScenePastTitle = 1;
extern int deviceOrientation;
// deviceOrientation, fixed at start; 0 before it.
inline constexpr int kOrientationLandscape = 1;
inline constexpr int kOrientationPortrait = 2;
extern int RingIndex;
// The pop-up handshake: what a pop-up leaves in RingIndex as it goes, for the screen below to
// pick up in its per-frame check and reset to 0.
inline constexpr int kRingClosed = 20;
inline constexpr int kRingNextStep = 21;
extern int AlertIndex;
extern int AlertIndexEx;
extern int AlertIndex_MoreGame;
extern int isWebPosterLoaded;
// isWebPosterLoaded: the title's poster is up, none came or it closed, or the title handled that.
inline constexpr int kPosterUp = 1;
inline constexpr int kPosterGone = 2;
inline constexpr int kPosterHandled = 3;
extern int isLoadedAllImageFromServer;
extern bool isLoadMoreGames;
extern bool isSplash;
extern bool AdManage;
extern std::atomic<bool> IsBannerShow;
extern std::atomic<bool> isAvail;
extern int requestVideoItemIndex;
// Rewards granted since start (myCppFunction, from the host's thread): a screen that shows the
// unlock keys reads them again only when this has moved, not every frame.
extern std::atomic<int> rewardsGranted;
extern int isPlayGoogleAccountIndex;
extern int BannerNo;
extern int WhichGame;
extern int BannerSec;
extern int bannerAdLocation;
inline constexpr int kBannerAtTop = 1;
inline constexpr int kBannerAtBottom = 2;
extern int AccountNo;
extern int CallCount;

extern WebTexts webStrIconURL;
extern WebTexts webStrMoregameURL;
extern WebTexts webStrName;
extern std::string webPosterURL;
extern std::string webPosterGameLink;
extern WebTextures webTexture;
extern WebTexts webStrIconURL1;
extern std::shared_ptr<engine::Texture> webNewGameTexture;
extern bool isNewGameTextureLoaded;

// The host activity class every host call goes to, in JNI's slash form.
extern std::string AppActivityClassName;
extern std::string InternetClassName;

// Back to the values the library loads with (tests start from them).
void resetGlobals();
