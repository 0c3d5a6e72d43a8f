// The program recording a play-through and playing it back, as a player runs it: the game
// playing itself headless with --record, then --replay of what it wrote, whole and cut short.
#include "engine/storage/Settings.h"
#include "tests/e2e/Spawn.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Any picture of the pack stands in for a downloaded poster.
constexpr const char* kPosterPicture = "whiteFrame.png";
// Small: the pictures' sizes do not matter here, their bytes do.
constexpr const char* kSize = "384x512";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A PNG's width, from its header; 0 for what is no PNG.
uint32_t pngWidth(const std::string& png) {
    constexpr size_t kWidthAt = 16;
    if (png.size() < kWidthAt + 4 || png.compare(1, 3, "PNG") != 0)
        return 0;
    uint32_t width = 0;
    for (size_t i = kWidthAt; i < kWidthAt + 4; ++i)
        width = width << 8 | static_cast<uint8_t>(png[i]);
    return width;
}

class ReplayRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_.emplace("dk-replay");
        // A run before the recorded one leaves saved settings, which the recording must carry.
        ASSERT_EQ(run({"--headless", "--offline", "--seconds", "2", "--data", dir_->path() + "played"}), 0);
        // And a poster saved when it was online, which the final photo screen shows offline.
        fs::copy_file(std::string(DK_PACK_DIR) + "/" + kPosterPicture,
                      dir_->path() + "played/webPoster2.png");
        engine::Settings saved;
        ASSERT_TRUE(saved.open(dir_->path() + "played/settings.db"));
        saved.setInt("lastPosterWas", 2);
        saved.setBool("isWebPosterLoadedInCache2", true);
        saved.close();
        ASSERT_EQ(run({"--headless", "--autoplay", "--calm", "--size", kSize, "--seed", "11", "--record",
                       recording(), "--data", dir_->path() + "played"}),
                  0)
            << output();
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Exit status, or -1 when it did not end normally; output and errors go to output(). The
    // gallery is a folder of the test's own.
    static int run(std::vector<std::string> args, std::vector<std::string> wrapper = {}) {
        args.insert(args.begin(), DK_PROGRAM);
        args.insert(args.begin(), wrapper.begin(), wrapper.end());
        args.insert(args.end(), {"--assets", DK_PACK_DIR});
        const int out =
            ::open((dir_->path() + "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = e2e::spawn(std::move(args), {"XDG_PICTURES_DIR=" + dir_->path() + "Pictures"}, out);
        ::close(out);
        return pid < 0 ? -1 : e2e::waitFor(pid).status;
    }
    static std::string output() { return readFile(dir_->path() + "output.txt"); }
    static std::string recording() { return dir_->path() + "play.txt"; }

    static inline std::optional<TempDir> dir_;
};

TEST_F(ReplayRun, AReplayReachesTheSamePhotographByteForByte) {
    const std::string text = readFile(recording());
    ASSERT_NE(text.find("\ncalm 1\n"), std::string::npos) << "the run's calm mode is in the header";
    ASSERT_NE(text.find("\nsetting int isFirstTime 1\n"), std::string::npos) << "and its saved settings";
    ASSERT_NE(text.find("\nfile webPoster2.png "), std::string::npos) << "and the poster it can show";

    const std::string shots = dir_->path() + "shots", data = dir_->path() + "replayed/";
    ASSERT_EQ(run({"--headless", "--replay", recording(), "--shots", shots, "--data", data}), 0) << output();
    EXPECT_NE(output().find("replay: " + recording() + " ended at its line"), std::string::npos) << output();
    EXPECT_NE(output().find("in LastScreen"), std::string::npos) << output();

    const std::string original = readFile(dir_->path() + "played/RenderedImage.jpg");
    ASSERT_GT(original.size(), 1000u);
    EXPECT_TRUE(readFile(data + "RenderedImage.jpg") == original) << "the replayed photograph differs";
    // Both saved it to the gallery: two copies of the one picture.
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(dir_->path() + "Pictures"))
        copies.push_back(readFile(entry.path()));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(copies[0] == original && copies[1] == original);
    EXPECT_TRUE(readFile(data + "webPoster2.png") == readFile(dir_->path() + "played/webPoster2.png"));
    for (const char* shot : {"01-Splash", "02-Donut_Level1", "05-Donut_Level4", "06-LastScreen", "end"})
        EXPECT_TRUE(fs::exists(shots + "/" + shot + ".png")) << shot;
}

// A kill leaves the file ending anywhere: a cut one plays its whole lines, and shows just what the
// whole one shows at that moment.
TEST_F(ReplayRun, ACutRecordingPlaysUpToWhereItStops) {
    const std::string text = readFile(recording());
    for (const double fraction : {0.3, 0.55, 0.9}) {
        const size_t cut = static_cast<size_t>(static_cast<double>(text.size()) * fraction);
        const std::string kept = text.substr(0, cut);
        // The lines it plays: up to the last line break; the game time they add up to.
        const std::string whole = kept.substr(0, kept.rfind('\n') + 1);
        double time = 0;
        unsigned long steps = 0, lines = 0;
        std::istringstream in(whole);
        for (std::string line; std::getline(in, line); ++lines)
            if (line.starts_with("step ")) {
                time += std::stod(line.substr(5));
                ++steps;
            }
        SCOPED_TRACE("cut at " + std::to_string(cut) + " after " + std::to_string(steps) + " steps");
        dir_->write("cut.txt", kept);
        const std::string cutFile = *dir_ / "cut.txt";

        ASSERT_EQ(run({"--headless", "--replay", cutFile, "--screenshot", dir_->path() + "cut.png", "--data",
                       dir_->path() + "cut-" + std::to_string(cut)}),
                  0)
            << output();
        EXPECT_NE(output().find("was cut short: played up to at its line " + std::to_string(lines) +
                                ", after " + std::to_string(steps) + " frames"),
                  std::string::npos)
            << output();

        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.17g", time);
        ASSERT_EQ(run({"--headless", "--replay", recording(), "--seconds", seconds, "--screenshot",
                       dir_->path() + "whole.png", "--data", dir_->path() + "whole-" + std::to_string(cut)}),
                  0)
            << output();
        EXPECT_NE(output().find("replay: " + recording() + " stopped before its end, after " +
                                std::to_string(steps) + " frames"),
                  std::string::npos)
            << output();
        const std::string shown = readFile(dir_->path() + "cut.png");
        ASSERT_GT(shown.size(), 0u);
        EXPECT_TRUE(shown == readFile(dir_->path() + "whole.png"));
    }
}

// In the window every step is as long as its frame took: the replay takes the recorded lengths,
// not its own, and no hand of its own, and shows the very same window.
TEST_F(ReplayRun, AWindowPlayReplaysInTheWindowAsItWasSeen) {
    const std::string xvfb = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfb))
        GTEST_SKIP() << "no xvfb-run here (tools/install-deps.sh installs it)";
    dir_->write("script.txt", "at 0.5 tap 384 600\nat 1 drag 100 100 300 300 0.5\nat 2 back\n");
    const std::string played = dir_->path() + "window.txt";
    // SDL's video drivers keep some memory past SDL_Quit: the leak check is for the headless runs.
    const std::vector<std::string> window = {xvfb, "-a", "env", "ASAN_OPTIONS=detect_leaks=0"};
    ASSERT_EQ(run({"--size", kSize, "--zoom", "1", "--seconds", "3", "--script", dir_->path() + "script.txt",
                   "--record", played, "--screenshot", dir_->path() + "window-played.png", "--data",
                   dir_->path() + "window-played"},
                  window),
              0)
        << output();
    const std::string shown = readFile(dir_->path() + "window-played.png");
    ASSERT_GT(shown.size(), 0u);
    // The replay opens at the recorded zoom, which shows the same pixels (Xvfb's screen would fit
    // another); a zoom given to the replay is the viewer's own.
    struct Case {
        const char* name;
        std::vector<std::string> zoom;
        uint32_t shotWidth;
    } cases[] = {
        {"recorded-zoom", {}, 384},
        {"own-zoom", {"--zoom", "0.5"}, 192},
    };
    for (const Case& c : cases) {
        const std::string shot = dir_->path() + "window-" + c.name + ".png";
        std::vector<std::string> args = {"--replay", played,   "--screenshot",
                                         shot,       "--data", dir_->path() + "window-" + c.name};
        args.insert(args.end(), c.zoom.begin(), c.zoom.end());
        ASSERT_EQ(run(args, window), 0) << c.name << ": " << output();
        EXPECT_NE(output().find("the window's mouse and keys are ignored"), std::string::npos) << output();
        const std::string replayed = readFile(shot);
        EXPECT_EQ(pngWidth(replayed), c.shotWidth) << c.name;
        if (c.zoom.empty()) {
            EXPECT_TRUE(replayed == shown) << c.name;
        }
    }
}

TEST_F(ReplayRun, ForeignOrDamagedRecordingsAndAUsedFolderAreRefused) {
    std::string text = readFile(recording());
    dir_->write("foreign.txt", "donut-kitchen-recording 1 game 0.1.0" + text.substr(text.find('\n')));
    const std::string foreign = *dir_ / "foreign.txt";
    EXPECT_EQ(run({"--headless", "--replay", foreign}), 2);
    EXPECT_EQ(output(), "donut-kitchen: " + foreign + ":1: recorded by Donut Kitchen 0.1.0, this is " +
                            text.substr(text.find(" game ") + 6, text.find('\n') - text.find(" game ") - 6) +
                            ": play it with the version that made it\n");

    const size_t tenth = text.find("step ", text.size() / 10);
    dir_->write("damaged.txt", text.substr(0, tenth) + "step 5\n" + text.substr(tenth));
    const std::string damaged = *dir_ / "damaged.txt";
    EXPECT_EQ(run({"--headless", "--replay", damaged}), 2);
    EXPECT_NE(output().find(damaged + ":"), std::string::npos) << output();
    EXPECT_NE(output().find(": a step of 5 s: expected 0 to 0.050000\n"), std::string::npos) << output();

    EXPECT_EQ(run({"--headless", "--replay", recording(), "--data", dir_->path() + "played"}), 1);
    EXPECT_NE(output().find("holds a game's settings already"), std::string::npos) << output();
    // An endless file is read only as far as a recording can go.
    EXPECT_EQ(run({"--headless", "--replay", "/dev/zero"}), 2);
    EXPECT_EQ(output(), "donut-kitchen: /dev/zero: larger than a recording can be (64 MiB)\n");
    EXPECT_EQ(run({"--headless", "--replay", dir_->path() + "missing.txt"}), 2);
    EXPECT_EQ(output(), "donut-kitchen: cannot read the recording " + dir_->path() + "missing.txt\n");
}

// A recording is outside input: its files go only where a play reads them, so one naming the
// settings' store (or a lock) leaves the folder's own alone.
TEST_F(ReplayRun, ARecordingWritesNoFileAPlayDoesNotRead) {
    const std::string text = readFile(recording());
    const size_t body = text.find("\nstep ") + 1;
    dir_->write("hostile.txt",
                text.substr(0, body) + "file settings.db AAAA\nfile donut-kitchen.lock AAAA\n" +
                    text.substr(body, 200 * std::string("step 0.016666666666666666\n").size()));
    const std::string hostile = *dir_ / "hostile.txt";
    const std::string data = dir_->path() + "hostile/";
    ASSERT_EQ(run({"--headless", "--replay", hostile, "--data", data}), 0) << output();
    EXPECT_NE(output().find("settings.db is no file a play reads: left out"), std::string::npos) << output();
    EXPECT_NE(output().find("donut-kitchen.lock is no file a play reads: left out"), std::string::npos);
    engine::Settings saved;
    ASSERT_TRUE(saved.open(data + "settings.db"));
    EXPECT_EQ(saved.getInt("lastPosterWas"), 2) << "the store holds the recording's settings";
}

} // namespace
