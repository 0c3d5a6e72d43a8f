#pragma once

#include "game/app/Host.h"

#include <string>
#include <vector>

namespace testsupport {

// A host that keeps every call, in order, with its arguments, and answers isConnected as the
// test says. isConnected is kept too, so a test can tell that the game asked.
class RecordingHost : public Host {
public:
    struct Call {
        std::string name;
        std::vector<std::string> args;
    };

    bool connected = false;

    void hideAd() override { record("hideAd"); }
    void showAd() override { record("showAd"); }
    void loadAdmob() override { record("loadAdmob"); }
    void isAvailAd() override { record("isAvailAd"); }
    void loadAdcolony_Reward() override { record("loadAdcolony_Reward"); }
    void setValueForCheckScreen(const std::string& value) override {
        record("setValueForCheckScreen", {value});
    }
    void showMoreApps(const std::string& link) override { record("showMoreApps", {link}); }
    void loadApp(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                 const std::string& e, const std::string& f) override {
        record("loadApp", {a, b, c, d, e, f});
    }
    void SaveImageAndroidJNI() override { record("SaveImageAndroidJNI"); }
    void ShareImageJNI() override { record("ShareImageJNI"); }
    bool isConnected() override {
        record("isConnected");
        return connected;
    }

    const std::vector<Call>& calls() const { return calls_; }
    // The names of the calls, in order, leaving out isConnected.
    std::vector<std::string> names() const;
    int count(const std::string& name) const;
    // The arguments of the last call of that name; empty when there was none.
    std::vector<std::string> lastArgs(const std::string& name) const;
    void clear() { calls_.clear(); }

private:
    void record(std::string name, std::vector<std::string> args = {}) {
        calls_.push_back({std::move(name), std::move(args)});
    }

    std::vector<Call> calls_;
};

} // namespace testsupport
