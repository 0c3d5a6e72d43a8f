/*
 * Plays the part of the phone's host on a desktop: ad requests get log lines or a timed overlay,
 * pictures are copied to a folder, and links go to an external opener. Answers return to the game
 * through HostCalls, as a phone's host would give them. Links reach openLink by the engine's URL
 * hook, which the constructor sets and the destructor removes. startDetached and startProgram
 * launch programs without waiting for them. Reachability comes from a ConnectivityMonitor, which
 * exists only when the host is not offline and has a usable address.
 */
#include "platform/desktop/DesktopHost.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"
#include "engine/system/Platform.h"
#include "game/app/HostCalls.h"
#include "game/app/LinkFilter.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>

extern char** environ;

namespace platform {

namespace {

constexpr const char* kTag = "host";
constexpr const char* kOpener = "xdg-open";
constexpr const char* kRenderedImage = "RenderedImage.jpg";
constexpr const char* kGalleryStem = "DonutKitchen-";
constexpr const char* kFont = "Arial_Rounded_MT_Bold.ttf";

// Lets callers join a file name with a plain +. An empty folder becomes "/".
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Takes HOME only when it is an absolute path, then the user database, and /tmp as the last
// resort, so the result is never empty unless the database entry itself is.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return "/tmp";
}

// XDG_PICTURES_DIR="$HOME/Bilder" in user-dirs.dirs, as desktops in other languages write it.
std::string picturesFromUserDirs(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config. If the file cannot be opened,
    // the loop below ends at once and the result is empty.
    std::string file =
        (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        // The key must stand at the very start of the line, so commented lines are skipped.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With the home /home/me, the value "$HOME/Bilder" loses its quotes and then its first
        // five characters, and becomes /home/me/Bilder.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // A value that is still not absolute is passed over and the search goes on.
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return {};
}

// The stamp is in local time and sorts by age as text. Eight digits, a dash and six digits fit
// easily into the 32 bytes.
std::string galleryStem() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return kGalleryStem + std::string(stamp);
}

// write may take only part of the data, so the loop goes on from where it stopped. A signal is
// retried, and a return of 0 counts as failure so that the loop cannot spin. An empty picture
// succeeds without a write.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Only what asWebLink returns reaches the opener, never the raw link. False means the link was
// refused or the opener failed.
bool openLink(const Opener& opener, const std::string& link) {
    std::string target = links::asWebLink(link);
    if (target.empty()) {
        engine::log(kTag, "not opening \"%s\": only http, https and store links open", link.c_str());
        return false;
    }
    if (target != link)
        engine::log(kTag, "opening %s as %s", link.c_str(), target.c_str());
    else
        engine::log(kTag, "opening %s", target.c_str());
    return opener({kOpener, target});
}

} // namespace

// Returns the child's id as soon as it is started; reaping it is left to the caller. The program's
// name is looked up in PATH. An empty argv or a failed start gives nothing.
std::optional<pid_t> startProgram(const std::vector<std::string>& argv) {
    if (argv.empty())
        return std::nullopt;
    std::vector<char*> args;
    // posix_spawnp wants char* but does not change the strings. The pointers belong to argv, which
    // outlives the call, and the list must end with a null.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The browser gets none of our files (the settings database, the log), a signal set of its
    // own, and a session of its own, so a Ctrl+C meant for the game leaves it open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Closes everything from descriptor 3 up in the child, even files opened without
    // close-on-exec. Standard output and error stay shared with the game.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so these three are put back to their defaults,
    // and the empty mask unblocks whatever this thread had blocked.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Each attribute set above takes effect only with its flag here.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // The error comes back as the return value, not in errno.
    int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        engine::log(kTag, "cannot start %s: %s", args[0], std::strerror(error));
        return std::nullopt;
    }
    return pid;
}

// Starts a program without waiting for it. Each call first collects the children that have ended,
// so no more finished processes linger than were started since they were last looked at. ECHILD
// means the child was already collected elsewhere, and it is forgotten too. The mutex guards the
// list, as calls may come from several threads.
bool startDetached(const std::vector<std::string>& argv) {
    static std::mutex mutex;
    static std::vector<pid_t> children;
    std::lock_guard lock(mutex);
    std::erase_if(children, [](pid_t child) {
        int status = 0;
        pid_t r = waitpid(child, &status, WNOHANG);
        return r == child || (r < 0 && errno == ECHILD);
    });
    std::optional<pid_t> pid = startProgram(argv);
    if (pid)
        children.push_back(*pid);
    return pid.has_value();
}

// The environment wins over user-dirs.dirs, and ~/Pictures is the fallback. Each way the result
// ends in a slash.
std::string userPicturesFolder() {
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/')
        return withSlash(env);
    std::string home = homeFolder();
    if (std::string fromFile = picturesFromUserDirs(home); !fromFile.empty())
        return withSlash(fromFile);
    return withSlash(home + "/Pictures");
}

// Returns the new file's path, or an empty string after logging why it failed. The source is read
// first, so a missing picture does not leave a new folder behind.
std::string copyToFolder(const std::string& source, const std::string& folder) {
    auto bytes = engine::Files::get().readBytes(source);
    if (!bytes) {
        engine::log(kTag, "nothing to save: %s is missing", source.c_str());
        return {};
    }
    std::error_code ec;
    // A folder that exists already is no error, and with ec given a failure is reported there
    // instead of thrown.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        engine::log(kTag, "cannot make the folder %s: %s", folder.c_str(), ec.message().c_str());
        return {};
    }
    std::string extension = std::filesystem::path(source).extension().string();
    std::string stem = withSlash(folder) + galleryStem();
    // The stamp has whole seconds: saves within one second get a number after it.
    for (int n = 1; n < 1000; ++n) {
        std::string path = stem + (n > 1 ? "-" + std::to_string(n) : "") + extension;
        // O_EXCL makes creating the file and testing its name one step, so an existing picture is
        // never overwritten, even when two programs save at once. A taken name leads to the next:
        // the plain stem, then -2, -3 and so on up to -999.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            engine::log(kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno));
            return {};
        }
        bool written = writeAll(fd, *bytes);
        // Some file systems report a failed write only on close, so its result counts as well.
        if (close(fd) != 0)
            written = false;
        if (!written) {
            engine::log(kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno));
            // Removes the partial file, so no half picture stays in the folder. The message comes
            // first, because unlink may change errno.
            unlink(path.c_str());
            return {};
        }
        return path;
    }
    engine::log(kTag, "no free name for the picture in %s", folder.c_str());
    return {};
}

// An empty pictures folder is filled in here, once. The monitor starts only with a usable address
// and when not offline; otherwise monitor_ stays null and isConnected() answers false.
DesktopHost::DesktopHost(DesktopHostSetup setup) : setup_(std::move(setup)) {
    if (setup_.picturesFolder.empty())
        setup_.picturesFolder = userPicturesFolder();
    // The hook holds its own opener, so it never reaches a host that is gone.
    engine::setOpenUrlHandler(
        [opener = setup_.opener](const std::string& url) { return openLink(opener, url); });
    if (setup_.offline) {
        engine::log(kTag, "offline: never connected");
    } else if (auto address = serviceAddress(setup_.serviceHost)) {
        monitor_ = std::make_unique<ConnectivityMonitor>(*address, setup_.connectivity);
    } else {
        engine::log(kTag, "no host and port in \"%s\": never connected", setup_.serviceHost.c_str());
    }
}

DesktopHost::~DesktopHost() {
    engine::setOpenUrlHandler({});
}

void DesktopHost::hideAd() {
    if (banner_ != Banner::Hidden)
        engine::log(kTag, "banner ad hidden");
    banner_ = Banner::Hidden;
}

// banner_ only keeps the log from repeating itself; the game is told on every call that no banner
// came.
void DesktopHost::showAd() {
    if (banner_ != Banner::Shown)
        engine::log(kTag, "banner ad asked for: no ad network here, the house banner stands in");
    banner_ = Banner::Shown;
    // What a phone's host says when its banner does not load.
    HostCalls::HideBannerAd();
}

void DesktopHost::loadAdmob() {
    engine::log(kTag, "interstitial ad asked for: no ad network here");
}

void DesktopHost::isAvailAd() {
    engine::log(kTag, "no interstitial ad available here");
    HostCalls::NotAvailAd();
}

// Grants the reward by calling myCppFunction: at once when there is no scene, or when the overlay
// has run its time. A request while one is playing is dropped, so each overlay gives one reward.
void DesktopHost::loadAdcolony_Reward() {
    auto& director = engine::Director::get();
    engine::Scene* scene = director.runningScene();
    if (!scene) {
        engine::log(kTag, "rewarded video: no scene to play it over, rewarded at once");
        HostCalls::myCppFunction();
        return;
    }
    // The overlay removes itself at its end, so finding the tag means that a video is still
    // playing.
    if (scene->getChildByTag(kRewardTag)) {
        engine::log(kTag, "rewarded video: one is playing already");
        return;
    }
    engine::log(kTag, "rewarded video: a %.1f s stand-in plays", setup_.rewardSeconds);

    // It covers the game as the phone's video does, and takes every touch meanwhile.
    engine::Size size = director.visibleSize();
    auto overlay = engine::LayerColor::create({24, 16, 32}, 235, size);
    overlay->setPosition(director.visibleOrigin());
    auto label = engine::Label::create("Rewarded video\n(desktop stand-in)", kFont, size.height / 20);
    label->setAlignment(engine::TextAlign::Center);
    label->setPosition(size.width / 2, size.height / 2);
    overlay->addChild(std::move(label));
    auto swallow = engine::TouchOneByOneListener::create();
    swallow->onTouchBegan = [](engine::Touch&) { return true; };
    engine::EventDispatcher::get().addListener(swallow, overlay.get());

    // The largest z order puts the overlay above the scene's other children, and the tag is what
    // the test above looks for.
    engine::LayerColor* shown =
        scene->addChild(std::move(overlay), std::numeric_limits<int>::max(), kRewardTag);
    // The reward comes before the removal, because removeSelf takes away the node that runs this
    // sequence and so has to be last.
    engine::run(shown, engine::sequence(engine::wait(setup_.rewardSeconds), engine::call([] {
                                            engine::log(kTag, "rewarded video watched");
                                            HostCalls::myCppFunction();
                                        }),
                                        engine::removeSelf()));
}

// Only "closeApp" has an effect here; any other value is just logged.
void DesktopHost::setValueForCheckScreen(const std::string& value) {
    engine::log(kTag, "setValueForCheckScreen(%s)", value.c_str());
    if (value == "closeApp")
        HostCalls::endGame();
}

void DesktopHost::showMoreApps(const std::string& link) {
    // Goes through the hook set in the constructor, so openLink filters this link too.
    engine::openURL(link);
}

// The last two arguments are not used, and the others only go to the log.
void DesktopHost::loadApp(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d, const std::string&, const std::string&) {
    engine::log(kTag, "no ad networks here (AdMob app %s, units %s, %s, %s)", a.c_str(), b.c_str(), c.c_str(),
                d.c_str());
    // No network banner will come: the house banner may show from the start.
    HostCalls::HideBannerAd();
}

void DesktopHost::SaveImageAndroidJNI() {
    saveToGallery();
}

// Copies the picture the game rendered into its writable folder. The result is the copy's path, or
// empty when nothing was saved; copyToFolder has then logged the reason.
std::string DesktopHost::saveToGallery() {
    std::string saved =
        copyToFolder(engine::Files::get().writablePath() + kRenderedImage, setup_.picturesFolder);
    if (!saved.empty())
        engine::log(kTag, "picture saved as %s", saved.c_str());
    return saved;
}

void DesktopHost::ShareImageJNI() {
    const std::string& folder = engine::Files::get().writablePath();
    if (!engine::Files::get().exists(folder + kRenderedImage)) {
        engine::log(kTag, "nothing to share: %s%s is missing", folder.c_str(), kRenderedImage);
        return;
    }
    // No share sheet on a desktop: the folder opens with the picture in it.
    engine::log(kTag, "sharing: opening %s, where %s is", folder.c_str(), kRenderedImage);
    // Handed to the opener directly, because openLink lets only web links through and this is a
    // folder.
    setup_.opener({kOpener, folder});
}

// False without a monitor, and also until its first check ends. lastConnected_ serves the log
// alone: this is asked many times a second, so a line is written only when the answer changes.
bool DesktopHost::isConnected() {
    bool now = !setup_.offline && monitor_ && monitor_->connected();
    if (lastConnected_ != now)
        engine::log(kTag, "the web service is %s", now ? "reachable" : "out of reach");
    lastConnected_ = now;
    return now;
}

// True once a first check has finished, whatever its verdict; ask isConnected() for that. Without
// a monitor it returns false at once, without waiting.
bool DesktopHost::waitForConnectivity(std::chrono::milliseconds limit) {
    return monitor_ && monitor_->waitForChecks(1, limit);
}

} // namespace platform
