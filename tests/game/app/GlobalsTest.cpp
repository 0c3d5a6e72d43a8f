/*
 * Holds the game's globals against one table of expected values at two moments: while the program
 * loads, and after scramble has overwritten them and resetGlobals has run. The rows point at the
 * variables themselves, so the same table serves to snapshot, overwrite and check them. A second,
 * separate test covers the spelling of numbered settings keys.
 */
#include "game/app/Globals.h"
#include "game/app/Keys.h"

#include <gtest/gtest.h>

namespace {

struct Number {
    const char* name;
    int* value;
    // One number serves both moments, so the initial value of a global and its value after a reset
    // cannot drift apart.
    int atLoad;
};

const Number kNumbers[] = {
    {"LevelNumber", &LevelNumber, 0},
    {"indexScene", &indexScene, 0},
    {"deviceOrientation", &deviceOrientation, 0},
    {"RingIndex", &RingIndex, 0},
    {"AlertIndex", &AlertIndex, 0},
    {"AlertIndexEx", &AlertIndexEx, 0},
    {"AlertIndex_MoreGame", &AlertIndex_MoreGame, 0},
    {"isWebPosterLoaded", &isWebPosterLoaded, 3},
    {"isLoadedAllImageFromServer", &isLoadedAllImageFromServer, 0},
    {"requestVideoItemIndex", &requestVideoItemIndex, 1},
    {"isPlayGoogleAccountIndex", &isPlayGoogleAccountIndex, 1},
    {"BannerNo", &BannerNo, 1},
    {"WhichGame", &WhichGame, 0},
    {"BannerSec", &BannerSec, 0},
    {"bannerAdLocation", &bannerAdLocation, 2},
    {"AccountNo", &AccountNo, 1},
    {"CallCount", &CallCount, 16},
};

// Taken while the test program loads, before any test writes a global: the integers are
// constant-initialised, so this sees what the library loads with.
struct Snapshot {
    // Filled in the row order of kNumbers, so index i here belongs to row i there.
    std::vector<int> numbers;
    bool isLoadMoreGames, isSplash, AdManage, isNewGameTextureLoaded;
};
Snapshot take() {
    Snapshot s;
    for (auto& n : kNumbers)
        s.numbers.push_back(*n.value);
    // No string is read here, since dynamic initialisation has no fixed order between source files
    // and a string might not be constructed yet.
    s.isLoadMoreGames = isLoadMoreGames;
    s.isSplash = isSplash;
    s.AdManage = AdManage;
    s.isNewGameTextureLoaded = isNewGameTextureLoaded;
    return s;
}
const Snapshot atLoad = take();

// Gives the globals values that differ from their defaults: 777 occurs in no row, and isSplash
// goes to false because it starts as true. Anything resetGlobals forgets therefore shows up.
void scramble() {
    for (auto& n : kNumbers)
        *n.value = 777;
    isLoadMoreGames = true;
    isSplash = false;
    AdManage = true;
    IsBannerShow = true;
    isAvail = true;
    isNewGameTextureLoaded = true;
    webStrIconURL[99] = webStrMoregameURL[0] = webStrName[5] = webStrIconURL1[1] = "x";
    webPosterURL = webPosterGameLink = "x";
    AppActivityClassName = InternetClassName = "x";
}

TEST(Globals, LoadValuesAndResetAgreeWithTheTable) {
    scramble();
    resetGlobals();
    for (size_t i = 0; i < std::size(kNumbers); ++i) {
        EXPECT_EQ(atLoad.numbers[i], kNumbers[i].atLoad) << kNumbers[i].name << " at load";
        EXPECT_EQ(*kNumbers[i].value, kNumbers[i].atLoad) << kNumbers[i].name << " after reset";
    }
    EXPECT_FALSE(atLoad.isLoadMoreGames);
    EXPECT_TRUE(atLoad.isSplash);
    EXPECT_FALSE(atLoad.AdManage);
    EXPECT_FALSE(atLoad.isNewGameTextureLoaded);
    EXPECT_FALSE(isLoadMoreGames);
    EXPECT_TRUE(isSplash);
    EXPECT_FALSE(AdManage);
    EXPECT_FALSE(IsBannerShow);
    EXPECT_FALSE(isAvail);
    EXPECT_FALSE(isNewGameTextureLoaded);
    EXPECT_EQ(webStrIconURL[99], "");
    EXPECT_EQ(webStrMoregameURL[0], "");
    EXPECT_EQ(webStrName[5], "");
    EXPECT_EQ(webStrIconURL1[1], "");
    EXPECT_EQ(webPosterURL, "");
    EXPECT_EQ(webPosterGameLink, "");
    EXPECT_EQ(AppActivityClassName, "com/quillarbo/brightcupsgardens/AppActivity");
    EXPECT_EQ(InternetClassName, AppActivityClassName);
}

TEST(Keys, NumberedKeysSpellTheNumberInFull) {
    EXPECT_EQ(keys::V4VC_PlayVideo(3), "V4VC_PlayVideo3");
    // All digits and the sign are kept, so 12 ends in 12 and -2 ends in -2.
    EXPECT_EQ(keys::V4VC_PlayVideo(12), "V4VC_PlayVideo12");
    EXPECT_EQ(keys::isWebPosterLoadedInCache(1), "isWebPosterLoadedInCache1");
    EXPECT_EQ(keys::webPosterGameLink(-2), "webPosterGameLink-2");
}

} // namespace
