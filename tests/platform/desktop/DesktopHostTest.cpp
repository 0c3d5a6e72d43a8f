#include "platform/desktop/DesktopHost.h"

#include "LoopbackListener.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Image.h"
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Platform.h"
#include "engine/ui/MenuItemImage.h"
#include "game/app/Globals.h"
#include "game/app/Host.h"
#include "game/app/Keys.h"
#include "game/screens/LastScreen.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

using namespace platform;
namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The host with its opener recorded instead of started, offline, its gallery in the test's folder.
class DesktopHostTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gallery_ = writablePath() + "Pictures/Donuts";
    }

    DesktopHostSetup setup() {
        DesktopHostSetup made;
        made.opener = [this](const Argv& argv) {
            started_.push_back(argv);
            return true;
        };
        made.picturesFolder = gallery_;
        made.offline = true;
        made.rewardSeconds = 2;
        return made;
    }
    DesktopHost& host() {
        if (!host_)
            host_.emplace(setup());
        return *host_;
    }

    void TearDown() override {
        engine::Director::get().reset();
        setHost(nullptr);
        host_.reset();
        EngineTest::TearDown();
    }

    std::string rendered() const { return writablePath() + "RenderedImage.jpg"; }

    std::string gallery_;
    std::vector<Argv> started_;
    std::optional<DesktopHost> host_;
};

TEST_F(DesktopHostTest, OnlyWebAndStoreLinksReachTheOpenerAsOneArgument) {
    struct Case {
        std::string link;
        // What the browser is given; empty: nothing is started.
        std::string opened;
    };
    const std::string spaced = "https://example.org/a b";
    const Case cases[] = {
        {"https://example.org/page?a=1&b=2", "https://example.org/page?a=1&b=2"},
        {"HTTP://Example.org", "HTTP://Example.org"},
        {"market://details?id=com.quillarbo.pizza",
         "https://play.google.com/store/apps/details?id=com.quillarbo.pizza"},
        // Shell characters stay in the one argument, unexpanded.
        {"https://example.org/$(id);`id`|&&'\"*?$HOME", "https://example.org/$(id);`id`|&&'\"*?$HOME"},
        {"javascript:alert(1)", ""},
        {"JavaScript://example.org/%0Aalert(1)", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,<script>alert(1)</script>", ""},
        {"ftp://example.org/", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"https:example.org", ""},
        {"market://launch?id=x", ""},
        {"https://example.org/\nfile:///etc/passwd", ""},
        {spaced, ""},
        {"", ""},
        {"--help", ""},
    };
    for (const Case& c : cases) {
        started_.clear();
        host().showMoreApps(c.link);
        if (c.opened.empty())
            EXPECT_TRUE(started_.empty()) << c.link;
        else
            EXPECT_EQ(started_, (std::vector<Argv>{{"xdg-open", c.opened}})) << c.link;
    }
}

TEST_F(DesktopHostTest, EveryLinkTheGameOpensPassesTheSameFilter) {
    host();
    EXPECT_FALSE(engine::openURL("javascript:alert(1)"));
    EXPECT_TRUE(engine::openURL("https://example.org"));
    EXPECT_EQ(started_, (std::vector<Argv>{{"xdg-open", "https://example.org"}}));
}

TEST(StartProgram, ArgumentsReachTheProgramUnexpandedAndOurFilesDoNot) {
    const TempDir dir{"dk-spawn"};
    const std::string& folder = dir.path();
    const std::string name = "a b;$(touch pwned)`touch pwned2`|&*'\"$HOME";
    std::optional<pid_t> pid = startProgram({"touch", folder + name});
    ASSERT_TRUE(pid);
    int status = 0;
    ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(filesIn(folder), std::set<std::string>{name});
    EXPECT_FALSE(fs::exists("pwned"));

    // A file of ours left open without close-on-exec stays ours: the browser never holds it.
    int ours = open("/dev/null", O_RDONLY);
    ASSERT_GE(ours, 3);
    pid = startProgram({"sh", "-c", "test ! -e /proc/self/fd/" + std::to_string(ours)});
    ASSERT_TRUE(pid);
    ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ours);

    EXPECT_FALSE(startProgram({"no-such-program-anywhere"}));
    EXPECT_FALSE(startProgram({}));
}

TEST_F(DesktopHostTest, SavingCopiesThePictureUnderANewNameEachTime) {
    write(rendered(), "first photo");
    std::string one = host().saveToGallery();
    std::string two = host().saveToGallery();
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_NE(one, two);
    EXPECT_EQ(fs::path(one).parent_path(), fs::path(gallery_));
    EXPECT_EQ(fs::path(one).extension(), ".jpg");

    write(rendered(), "second photo");
    host().SaveImageAndroidJNI();
    EXPECT_EQ(filesIn(gallery_).size(), 3u);
    EXPECT_EQ(contentOf(one), "first photo");
    EXPECT_EQ(contentOf(two), "first photo");
}

TEST_F(DesktopHostTest, SavingWithoutAPictureSavesNothingAndSaysSo) {
    EXPECT_EQ(host().saveToGallery(), "");
    EXPECT_TRUE(logged("nothing to save"));
    EXPECT_TRUE(filesIn(gallery_).empty());
}

TEST_F(DesktopHostTest, SharingOpensTheFolderOfThePicture) {
    host().ShareImageJNI();
    EXPECT_TRUE(started_.empty());

    write(rendered(), "photo");
    host().ShareImageJNI();
    EXPECT_EQ(started_, (std::vector<Argv>{{"xdg-open", writablePath()}}));
}

// The final photo screen's buttons as the game presses them, with this host behind the game.
TEST_F(DesktopHostTest, TheFinalPhotoScreensSaveAndShareReachTheGalleryAndTheFolder) {
    useSize(192, 256);
    setHost(std::make_unique<DesktopHost>(setup()));
    engine::Director::get().runWithScene(LastScreen::createScene());
    runFor(1.5);
    auto* screen =
        dynamic_cast<LastScreen*>(engine::Director::get().runningScene()->children().front().get());
    ASSERT_NE(screen, nullptr);

    for (size_t save = 1; save <= 2; ++save) {
        tap(screen->saveButton->position());
        frames(2);
        ASSERT_EQ(filesIn(gallery_).size(), save);
    }
    for (const std::string& name : filesIn(gallery_)) {
        engine::Image copy = engine::Image::fromFile(gallery_ + "/" + name);
        EXPECT_EQ(copy.width(), 192) << name;
        EXPECT_EQ(copy.height(), 256) << name;
    }
    tap(screen->shareButton->position());
    EXPECT_EQ(started_, (std::vector<Argv>{{"xdg-open", writablePath()}}));
}

TEST(UserPicturesFolder, EnvironmentThenUserDirsThenHome) {
    const TempDir dir{"dk-home"};
    // As HOME is usually written: no slash at the end.
    const std::string home = fs::path(dir.path()).parent_path().string();
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");

    EXPECT_EQ(userPicturesFolder(), home + "/Pictures/");
    fs::create_directories(home + "/.config");
    write(home + "/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(userPicturesFolder(), home + "/Bilder/");
    setenv("XDG_PICTURES_DIR", "relative/ignored", 1);
    EXPECT_EQ(userPicturesFolder(), home + "/Bilder/");
    setenv("XDG_PICTURES_DIR", "/srv/photos", 1);
    EXPECT_EQ(userPicturesFolder(), "/srv/photos/");

    for (const Saved& s : saved)
        s.value ? setenv(s.name.c_str(), s.value->c_str(), 1) : unsetenv(s.name.c_str());
}

TEST_F(DesktopHostTest, AdsAnswerAsADesktopWithoutAdNetworks) {
    isAvail = true;
    host().isAvailAd();
    EXPECT_FALSE(isAvail);

    // No network banner comes, so the house banner is told to show, at set-up and when asked.
    IsBannerShow = false;
    host().loadApp("app", "banner", "interstitial", "rewarded", "", "");
    EXPECT_TRUE(IsBannerShow);
    IsBannerShow = false;
    for (int i = 0; i < 10; ++i)
        host().showAd();
    EXPECT_TRUE(IsBannerShow);
    // Ten requests a second must not flood the log.
    EXPECT_EQ(std::count_if(
                  logLines().begin(), logLines().end(),
                  [](const std::string& l) { return l.find("banner ad asked for") != std::string::npos; }),
              1);
}

TEST_F(DesktopHostTest, CloseAppEndsTheProgramAtTheNextFrame) {
    engine::Director::get().runWithScene(engine::Scene::create());
    host().setValueForCheckScreen("somethingElse");
    frames(1);
    EXPECT_FALSE(engine::Director::get().hasEnded());
    host().setValueForCheckScreen("closeApp");
    frames(1);
    EXPECT_TRUE(engine::Director::get().hasEnded());
}

TEST_F(DesktopHostTest, TheStandInVideoCoversTheGameAndThenRewardsTheItem) {
    engine::Director::get().runWithScene(engine::Scene::create());
    frames(1);
    int sceneTouches = 0;
    auto touches = engine::TouchAllAtOnceListener::create();
    touches->onTouchesBegan = [&](const std::vector<engine::Touch*>&) { ++sceneTouches; };
    engine::EventDispatcher::get().addListener(touches, engine::Director::get().runningScene());

    requestVideoItemIndex = 3;
    host().loadAdcolony_Reward();
    host().loadAdcolony_Reward();
    tap({384, 512});
    runFor(1.9);
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_FALSE(engine::Settings::get().getBool(keys::V4VC_PlayVideo(3)));

    runFor(0.2);
    EXPECT_TRUE(engine::Settings::get().getBool(keys::V4VC_PlayVideo(3)));
    EXPECT_FALSE(engine::Director::get().runningScene()->getChildByTag(DesktopHost::kRewardTag));
    tap({384, 512});
    EXPECT_EQ(sceneTouches, 1);
}

TEST(DesktopHostConnection, OfflineAnswersFalseEvenWhenTheServiceListens) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    const std::string service = "http://127.0.0.1:" + listener.port();

    DesktopHostSetup online;
    online.serviceHost = service;
    online.connectivity = {std::chrono::milliseconds(10), std::chrono::milliseconds(2000)};
    DesktopHost connected(online);
    ASSERT_TRUE(connected.waitForConnectivity(std::chrono::seconds(20)));
    EXPECT_TRUE(connected.isConnected());

    DesktopHostSetup offline = online;
    offline.offline = true;
    DesktopHost forcedOff(offline);
    EXPECT_FALSE(forcedOff.waitForConnectivity(std::chrono::milliseconds(0)));
    EXPECT_FALSE(forcedOff.isConnected());
}

} // namespace
