// The promotion round as a player sees it: the desktop program, headless, against the local
// promotion service. The poster of turn 1 slides over the title screen; once it is closed, more
// games opens the list of the 16 games at once, from what the title screen loaded unseen.
// With DK_SHOTS=<folder> the screenshots of both runs are kept there.
#include "engine/render/Image.h"
#include "engine/storage/Settings.h"
#include "tests/e2e/Spawn.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"
#include "tools/promo-service/Catalogue.h"
#include "tools/promo-service/Pictures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pictures' text leaves font caches behind that a leak check would count.
class ReleaseFontCaches : public ::testing::Environment {
public:
    void TearDown() override { promoservice::releaseFontCaches(); }
};
const auto* const releaseFontCaches = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

namespace fs = std::filesystem;

// The design size, at which the game's scale factors are all 1: a picture point is a pixel.
constexpr int kWidth = 768;
constexpr int kHeight = 1024;

// The portrait poster (700 x 940) rests centred, so its top-left pixel is here.
constexpr int kPosterLeft = (kWidth - 700) / 2;
constexpr int kPosterTop = (kHeight - 940) / 2;

// Game time. The feeds and pictures come over the loopback within milliseconds of wall time,
// while the game needs seconds of wall time for the ten seconds of its loading overlay: the
// poster and the 16 icons are in long before the first tap.
constexpr const char* kPosterSeconds = "14";
constexpr const char* kListSeconds = "20";
constexpr const char* kListScript =
    "# the poster's close button (local (655, 885) on the poster resting at (384, 512))\n"
    "at 14 tap 689 927\n"
    "# the title screen's more-games button, in its place since 13.5 s\n"
    "at 16 tap 701 115\n"
    "# pull the list up to its end, so the last row shows\n"
    "at 17.5 drag 384 300 384 650 0.5\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The service as a separate program. Its request lines wait in the pipe (a run makes a few
// dozen) and are read once it has stopped.
class Service {
public:
    ~Service() { stop(); }

    // The base URL it announced; empty when it did not start.
    std::string start(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        readFd_ = fds[0];
        pid_ = e2e::spawn(args, {}, fds[1]);
        ::close(fds[1]);
        if (pid_ < 0)
            return {};
        // The announcement comes once every picture is drawn; a service that dies ends the pipe.
        const std::string prefix = "listening on ";
        while (output_.find('\n') == std::string::npos && readSome()) {
        }
        if (!output_.starts_with(prefix))
            return {};
        listening_ = true;
        return output_.substr(prefix.size(), output_.find('\n') - prefix.size());
    }

    // Stops it once it listens (as Ctrl+C would), else waits for it to end; its exit status.
    int stop() {
        if (pid_ < 0)
            return status_;
        if (listening_)
            ::kill(pid_, SIGTERM);
        while (readSome()) {
        }
        ::close(readFd_);
        status_ = e2e::waitFor(pid_).status;
        pid_ = -1;
        return status_;
    }

    const std::string& output() const { return output_; }
    // Requests answered for `path`; complete once stopped.
    int hits(const std::string& path) const { return count(output_, "GET " + path + " 200 "); }

private:
    bool readSome() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(readFd_, buffer, sizeof buffer)) < 0 && errno == EINTR) {
        }
        if (n <= 0)
            return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    bool listening_ = false;
    int readFd_ = -1;
    int status_ = -1;
    std::string output_;
};

// Mean difference per channel between a picture and the part of the screenshot at (left, top),
// over the picture's opaque pixels inside `inset`, skipping the rectangle `skip` (x0, y0, x1, y1
// in picture pixels).
double meanDifference(const engine::Image& picture, const engine::Image& shot, int left, int top, int inset,
                      std::array<int, 4> skip = {0, 0, 0, 0}) {
    double total = 0;
    int samples = 0;
    for (int y = inset; y < picture.height() - inset; y += 3)
        for (int x = inset; x < picture.width() - inset; x += 3) {
            if (x >= skip[0] && x < skip[2] && y >= skip[1] && y < skip[3])
                continue;
            auto p = picture.pixel(x, y);
            if (p[3] != 255)
                continue;
            auto s = shot.pixel(left + x, top + y);
            for (int c = 0; c < 3; ++c)
                total += std::abs(int(p[c]) - int(s[c]));
            ++samples;
        }
    return samples ? total / (3.0 * samples) : 255;
}

engine::Image decode(const std::string& bytes) {
    return engine::Image::fromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

class PromoServiceRun : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = dir_ / "data";
        const char* pack = std::getenv("DK_ASSETS");
        pack_ = pack && *pack ? pack : DK_PACK_DIR;
        // Links the game opens land here instead of in a browser.
        dir_.write("bin/xdg-open", "#!/bin/sh\necho \"$*\" >> '" + dir_ / "opened.txt" + "'\n");
        fs::permissions(dir_ / "bin/xdg-open", fs::perms::owner_all);
    }

    void TearDown() override { service_.stop(); }

    void startService() {
        base_ = service_.start({DK_PROMO_SERVICE, "--port", "0", "--pack", pack_});
        ASSERT_TRUE(base_.starts_with("http://127.0.0.1:")) << service_.output();
        // The same drawing as the service's, to compare with what the game shows.
        catalogue_ = std::make_unique<promoservice::Catalogue>(base_, pack_);
    }

    // The game, headless, for `seconds` of game time with the script; its exit status.
    int play(const char* seconds, const std::string& script, const std::string& shotName) {
        dir_.write("script.txt", script);
        shot_ = dir_ / shotName;
        int out = ::open((dir_ / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const char* path = std::getenv("PATH");
        const pid_t pid = e2e::spawn({DK_PROGRAM, "--headless", "--size", "768x1024", "--seconds", seconds,
                                      "--seed", "7", "--promo-host", base_, "--data", data_, "--script",
                                      dir_ / "script.txt", "--screenshot", shot_, "--log", dir_ / "log.txt"},
                                     {"PATH=" + dir_ / "bin:" + (path ? path : "/usr/bin:/bin")}, out);
        ::close(out);
        const int status = e2e::waitFor(pid).status;
        log_ = readFile(dir_ / "log.txt");
        keepShot(shotName);
        return status;
    }

    void keepShot(const std::string& name) const {
        const std::string dir = testsupport::shotsFolder();
        if (dir.empty() || !fs::exists(shot_))
            return;
        fs::copy_file(shot_, dir + "/" + name, fs::copy_options::overwrite_existing);
    }

    bool logged(const std::string& text) const { return log_.find(text) != std::string::npos; }
    std::string opened() const { return readFile(dir_ / "opened.txt"); }
    std::string served(const std::string& path) const { return catalogue_->answer(path).body; }

    struct Saved {
        int turn, lastShown;
        bool cached;
        std::string link;
    };
    Saved settings() const {
        engine::Settings s;
        EXPECT_TRUE(s.open(data_ + "/settings.db"));
        return {s.getInt("getPosterTurnIndex"), s.getInt("lastPosterWas"),
                s.getBool("isWebPosterLoadedInCache1"), s.getString("webPosterGameLink1")};
    }

    TempDir dir_{"dk-promo-run"};
    std::string data_, pack_, base_, shot_, log_;
    Service service_;
    std::unique_ptr<promoservice::Catalogue> catalogue_;
};

TEST_F(PromoServiceRun, ThePosterOfTurnOneShowsOverTheTitleScreen) {
    startService();
    ASSERT_EQ(play(kPosterSeconds, "", "promo-poster-over-title.png"), 0) << readFile(dir_ / "output.txt");

    // The feed went through the file, the picture came, and nothing failed.
    EXPECT_TRUE(logged("Path= " + data_ + "/bannerFile.json")) << log_;
    EXPECT_TRUE(logged(base_ + "/pictures/poster1-portrait.png")) << log_;
    EXPECT_FALSE(logged("Response failed")) << log_;
    EXPECT_EQ(readFile(data_ + "/bannerFile.json"), served(promoservice::kPosterPath));
    ASSERT_EQ(service_.stop(), 0);
    EXPECT_TRUE(service_.output().ends_with("stopped\n")) << service_.output();
    EXPECT_EQ(service_.hits(promoservice::kPosterPath), 1) << service_.output();
    EXPECT_EQ(service_.hits("/pictures/poster1-portrait.png"), 1) << service_.output();

    // On screen: the served poster at rest, its close button left out of the comparison.
    const engine::Image poster = decode(served("/pictures/poster1-portrait.png"));
    const engine::Image shot = engine::Image::fromFile(shot_);
    ASSERT_EQ(shot.width(), kWidth);
    ASSERT_EQ(shot.height(), kHeight);
    EXPECT_LT(meanDifference(poster, shot, kPosterLeft, kPosterTop, 50, {610, 10, 700, 100}), 6);

    // Saved as the game showed it, the right way up, for the screens that show it later.
    const engine::Image saved = engine::Image::fromFile(data_ + "/webPoster1.png");
    ASSERT_EQ(saved.width(), 700);
    ASSERT_EQ(saved.height(), 940);
    EXPECT_LT(meanDifference(poster, saved, 0, 0, 20), 6);

    // Not closed yet: the turn stays, and the poster's link is kept for a tap on it.
    Saved s = settings();
    EXPECT_EQ(s.turn, 1);
    EXPECT_FALSE(s.cached);
    EXPECT_EQ(s.link, base_ + "/store/cupcake-corner");
    EXPECT_EQ(opened(), "");
}

TEST_F(PromoServiceRun, AfterThePosterIsClosedMoreGamesShowsTheSixteenGames) {
    startService();
    ASSERT_EQ(play(kListSeconds, kListScript, "promo-more-games.png"), 0) << readFile(dir_ / "output.txt");

    // Closed: the turn advanced and the poster of turn 1 counts as saved.
    Saved s = settings();
    EXPECT_EQ(s.turn, 2);
    EXPECT_EQ(s.lastShown, 1);
    EXPECT_TRUE(s.cached);

    // The title screen's unseen list read the whole feed and fetched every icon once; opening it
    // later asked for nothing again.
    EXPECT_EQ(readFile(data_ + "/moregame.json"), served(promoservice::kGameListPath));
    EXPECT_TRUE(logged("Http Test, dump data: ")) << log_;
    EXPECT_TRUE(logged("Path= " + data_ + "/moregame.json")) << log_;
    EXPECT_FALSE(logged("Response failed")) << log_;
    ASSERT_EQ(service_.stop(), 0);
    EXPECT_EQ(service_.hits(promoservice::kGameListPath), 1) << service_.output();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        char icon[32];
        std::snprintf(icon, sizeof icon, "/pictures/icon%02d.png", i + 1);
        EXPECT_TRUE(logged("URL Value appname is" + std::to_string(i) + ": ")) << log_;
        EXPECT_TRUE(logged("] " + base_ + icon + "\n")) << log_;
        EXPECT_EQ(service_.hits(icon), 1) << service_.output();
    }
    // Neither the developer page (the list not ready) nor a store link (a tap that missed).
    EXPECT_EQ(opened(), "");

    // The list, pulled to its end: rows 1 to 7 show their icons as the service drew them. A box's
    // icon centre is (box x - 116, box y); boxes stand at x 192 and 560 from the panel's left (8)
    // and 128 apart from y 964 - 79 + 104 (the view's overflow, scrolled away).
    const engine::Image shot = engine::Image::fromFile(shot_);
    ASSERT_EQ(shot.width(), kWidth);
    ASSERT_EQ(shot.height(), kHeight);
    for (int i = 2; i < 16; ++i) {
        SCOPED_TRACE(i);
        char icon[32];
        std::snprintf(icon, sizeof icon, "/pictures/icon%02d.png", i + 1);
        const engine::Image picture = decode(served(icon));
        const int centreX = 8 + (i % 2 ? 560 : 192) - 116;
        const int centreY = 964 - 79 + 104 - 128 * (i / 2);
        // The tile's colour, left of the icon's drawing.
        auto want = picture.pixel(8, 50);
        auto got = shot.pixel(centreX - 50 + 8, kHeight - centreY);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 6) << "channel " << c;
    }
}

TEST(PromoServiceCommandLine, BadOptionsStopBeforeListening) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--port N"},
        {{"--port", "70000"}, 2, "bad port 70000"},
        {{"--port", "8x"}, 2, "bad port 8x"},
        {{"--pack", "/nonexistent"}, 2, "no asset pack at /nonexistent"},
        {{"--bogus"}, 2, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Service service;
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), DK_PROMO_SERVICE);
        EXPECT_EQ(service.start(args), "");
        EXPECT_EQ(service.stop(), c.status);
        EXPECT_NE(service.output().find(c.says), std::string::npos) << service.output();
    }
}

} // namespace
