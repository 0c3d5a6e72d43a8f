#pragma once

#include <string>

// The game's only way to reach its host activity: each function calls one host method.
// Main thread only.
class AdmobHelper {
public:
    static void hideAd();
    static void showAd();
    static void loadAdmob();
    static void isAvailAd();
    // The rewarded video and every link that leaves the game pass the grown-ups' gate (Gate.h).
    static void loadAdcolony_Reward();
    static void setValueForCheckScreen(const std::string& value);
    static void showMoreApps(const std::string& link);
    // A web link opened by the platform (social pages, privacy, the house banner).
    static void openLink(const std::string& url);
    static void loadApp(const std::string& a, const std::string& b, const std::string& c,
                        const std::string& d, const std::string& e, const std::string& f);
    static void SaveImageAndroidJNI();
    static void ShareImageJNI();
    // True only when the host said so.
    static bool isInternetConnected();
};
