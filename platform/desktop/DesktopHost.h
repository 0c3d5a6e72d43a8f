#pragma once

#include "game/app/Host.h"
#include "platform/desktop/Connectivity.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts a program with these arguments, with no shell in between; false when it did not start.
using Opener = std::function<bool(const std::vector<std::string>& argv)>;

// posix_spawnp, with standard input from /dev/null and none of our other files; the child's id,
// or nothing (logged).
std::optional<pid_t> startProgram(const std::vector<std::string>& argv);
// The desktop's opener: starts the program and forgets it; children that have ended are reaped
// on later calls, so they do not pile up.
bool startDetached(const std::vector<std::string>& argv);

// Where the user keeps pictures: $XDG_PICTURES_DIR, else the XDG user-dirs file's entry, else
// ~/Pictures. Ends with '/'.
std::string userPicturesFolder();

// Copies `source` into `folder` (made when missing) under a name no file has there yet, so a
// second save never overwrites the first. The copy's full path; empty (logged) on failure.
std::string copyToFolder(const std::string& source, const std::string& folder);

struct DesktopHostSetup {
    Opener opener = startDetached;
    // Empty: userPicturesFolder().
    std::string picturesFolder;
    // The game's web service (promoServiceHost); connectivity is a TCP connection to it.
    std::string serviceHost;
    bool offline = false;
    ConnectivityTiming connectivity;
    // How long the stand-in for a rewarded video plays.
    double rewardSeconds = 3;
};

// The host on a desktop: there are no ad networks, so ads are logged and the house banner takes
// the network banner's place; links open in the user's browser; the gallery is the pictures
// folder. It installs the engine's open-URL hook for its life, so every link the game opens
// passes the same filter. Main thread, except that the connectivity check runs on its own.
class DesktopHost : public Host {
public:
    explicit DesktopHost(DesktopHostSetup setup = {});
    ~DesktopHost() override;

    void hideAd() override;
    void showAd() override;
    void loadAdmob() override;
    void isAvailAd() override;
    void loadAdcolony_Reward() override;
    void setValueForCheckScreen(const std::string& value) override;
    void showMoreApps(const std::string& link) override;
    void loadApp(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                 const std::string& e, const std::string& f) override;
    void SaveImageAndroidJNI() override;
    void ShareImageJNI() override;
    bool isConnected() override;

    // SaveImageAndroidJNI's work: the copy's full path, empty when there was nothing to copy.
    std::string saveToGallery();
    // Waits at most `limit` for the first connectivity check (at start, so the title screen's
    // first question gets a real answer); false when offline or it took longer.
    bool waitForConnectivity(std::chrono::milliseconds limit);

    // The tag of the stand-in video's overlay in the running scene.
    static constexpr int kRewardTag = 0x7ead;

private:
    bool open(const std::string& link);

    DesktopHostSetup setup_;
    std::unique_ptr<ConnectivityMonitor> monitor_;
    // What was last asked of the banner, so that ten requests a second log once.
    enum class Banner { Unknown, Shown, Hidden } banner_ = Banner::Unknown;
    std::optional<bool> lastConnected_;
};

} // namespace platform
