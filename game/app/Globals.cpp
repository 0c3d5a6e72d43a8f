/*
 * Defines the shared state with its load-time values, and a reset that puts the same values back.
 * Each start value stands twice, in its definition and in resetGlobals, so the two have to change
 * together. The plain variables have no lock and rely on staying on one thread; the atomics can
 * also be written from another.
 */
#include "game/app/Globals.h"

// Flags are one byte and integers 32-bit signed on every target the game is built for.
static_assert(sizeof(bool) == 1 && sizeof(int) == 4);
// The host writes its two flags while the main thread reads them: they must never tear or lock.
static_assert(sizeof(std::atomic<bool>) == 1 && std::atomic<bool>::is_always_lock_free);

namespace {
constexpr const char* kHostActivityClass = "com/quillarbo/brightcupsgardens/AppActivity";
}

int LevelNumber = 0;
int indexScene = kSceneTitle;
int deviceOrientation = 0;
int RingIndex = 0;
int AlertIndex = 0;
int AlertIndexEx = 0;
int AlertIndex_MoreGame = 0;
int isWebPosterLoaded = kPosterHandled;
int isLoadedAllImageFromServer = 0;
bool isLoadMoreGames = false;
bool isSplash = true;
bool AdManage = false;
std::atomic<bool> IsBannerShow{false};
std::atomic<bool> isAvail{false};
int requestVideoItemIndex = 1;
std::atomic<int> rewardsGranted{0};
int isPlayGoogleAccountIndex = 1;
int BannerNo = 1;
int WhichGame = 0;
int BannerSec = 0;
int bannerAdLocation = kBannerAtBottom;
int AccountNo = 1;
int CallCount = 16;

WebTexts webStrIconURL;
WebTexts webStrMoregameURL;
WebTexts webStrName;
std::string webPosterURL;
std::string webPosterGameLink;
WebTextures webTexture;
WebTexts webStrIconURL1;
std::shared_ptr<engine::Texture> webNewGameTexture;
bool isNewGameTextureLoaded = false;

std::string AppActivityClassName = kHostActivityClass;
std::string InternetClassName = kHostActivityClass;

// Resets the variables one by one, not as a single step: a host call that arrives meanwhile can
// set an atomic again after its reset, so call this while the host is quiet.
void resetGlobals() {
    LevelNumber = 0;
    indexScene = kSceneTitle;
    deviceOrientation = 0;
    RingIndex = 0;
    AlertIndex = 0;
    AlertIndexEx = 0;
    AlertIndex_MoreGame = 0;
    isWebPosterLoaded = kPosterHandled;
    isLoadedAllImageFromServer = 0;
    isLoadMoreGames = false;
    isSplash = true;
    AdManage = false;
    IsBannerShow = false;
    isAvail = false;
    requestVideoItemIndex = 1;
    rewardsGranted = 0;
    isPlayGoogleAccountIndex = 1;
    BannerNo = 1;
    WhichGame = 0;
    BannerSec = 0;
    bannerAdLocation = kBannerAtBottom;
    AccountNo = 1;
    CallCount = 16;
    // Assigning an empty array replaces all 100 entries, so no text from before stays behind at a
    // high index.
    webStrIconURL = {};
    webStrMoregameURL = {};
    webStrName = {};
    webPosterURL.clear();
    webPosterGameLink.clear();
    // Gives up this array's share of each texture; one that something else still holds lives on.
    webTexture = {};
    webStrIconURL1 = {};
    webNewGameTexture.reset();
    isNewGameTextureLoaded = false;
    AppActivityClassName = kHostActivityClass;
    InternetClassName = kHostActivityClass;
}
