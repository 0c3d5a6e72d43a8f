/*
 * Owns the one current host and hands it out by reference. A default that logs requests and
 * reports no connection fills the slot from the first use, and again after a null, so callers need
 * no null check.
 */
#include "game/app/Host.h"

#include "engine/system/Log.h"

namespace {

// Until a platform installs its host: a game started without one still runs, offline.
class NoHost : public Host {
public:
    void hideAd() override { note("hideAd"); }
    void showAd() override { note("showAd"); }
    void loadAdmob() override { note("loadAdmob"); }
    void isAvailAd() override { note("isAvailAd"); }
    void loadAdcolony_Reward() override { note("loadAdcolony_Reward"); }
    void setValueForCheckScreen(const std::string& value) override { note("setValueForCheckScreen", value); }
    void showMoreApps(const std::string& link) override { note("showMoreApps", link); }
    // Logs the call's name alone: the six arguments stay out of the log.
    void loadApp(const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&, const std::string&) override {
        note("loadApp");
    }
    void SaveImageAndroidJNI() override { note("SaveImageAndroidJNI"); }
    void ShareImageJNI() override { note("ShareImageJNI"); }
    bool isConnected() override { return false; }

private:
    static void note(const char* call, const std::string& argument = {}) {
        engine::log("host", "no host for %s(%s)", call, argument.c_str());
    }
};

std::unique_ptr<Host>& current() {
    // Made on the first call, so it is ready even for code that runs before main.
    static std::unique_ptr<Host> installed = std::make_unique<NoHost>();
    return installed;
}

} // namespace

void setHost(std::unique_ptr<Host> host) {
    // The assignment destroys the previous host, so a reference kept from host() is dead
    // afterwards. Ask host() again for each use.
    current() = host ? std::move(host) : std::make_unique<NoHost>();
}

Host& host() {
    return *current();
}
