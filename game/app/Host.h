#pragma once

#include <memory>
#include <string>

// What the host (an Android activity, the desktop program, a test) does for the game: one
// virtual per static method of the host activity. AdmobHelper is the only caller.
class Host {
public:
    virtual ~Host() = default;

    virtual void hideAd() = 0;
    virtual void showAd() = 0;
    virtual void loadAdmob() = 0;
    // The host answers later through AvailAd or NotAvailAd (HostCalls).
    virtual void isAvailAd() = 0;
    // The host answers through myCppFunction once the video was watched.
    virtual void loadAdcolony_Reward() = 0;
    virtual void setValueForCheckScreen(const std::string& value) = 0;
    virtual void showMoreApps(const std::string& link) = 0;
    virtual void loadApp(const std::string& a, const std::string& b, const std::string& c,
                         const std::string& d, const std::string& e, const std::string& f) = 0;
    virtual void SaveImageAndroidJNI() = 0;
    virtual void ShareImageJNI() = 0;
    virtual bool isConnected() = 0;
};

// Installed once at start, before the game runs. Null puts back the default host, which logs
// each call and does nothing (and is never connected).
void setHost(std::unique_ptr<Host> host);
Host& host();
