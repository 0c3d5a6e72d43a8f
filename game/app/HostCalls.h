#pragma once

// What the host's native entry points do in the game. The JNI functions and the desktop host
// both call these, so a reward on desktop takes the very path a phone's takes. Any thread may
// call them: each writes one atomic flag or one persisted key, or queues its engine call for
// the main thread's next frame.
struct HostCalls {
    // Hands the AdMob identifiers to the host (loadApp).
    static void initGameViaNative();
    // The rewarded video was watched: unlocks decoration requestVideoItemIndex.
    static void myCppFunction();
    // The "No Ad to show" message box.
    static void myInternetMessage();
    static void AvailAd();
    static void NotAvailAd();
    static void ShowBannerAd();
    static void HideBannerAd();
    // Ends the main loop: the app closes.
    static void endGame();
};
