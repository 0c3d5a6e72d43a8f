#include "engine/render/Image.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program as the build made it, run as a player would run it.
class DemoRun : public ::testing::Test {
protected:
    // Exit status; standard output and error go to output(). `wrapper` comes before the program
    // (xvfb-run and its options); `environment` adds to ours.
    int run(std::vector<std::string> args, std::vector<std::string> wrapper = {},
            std::vector<std::string> environment = {}) {
        args.insert(args.begin(), DK_PROGRAM);
        args.insert(args.begin(), wrapper.begin(), wrapper.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // A home of the test's own, so a run without --data never meets the player's folder
        // (nor a game they have open on it).
        fs::create_directories(dir_ / "home");
        environment.push_back("HOME=" + dir_ / "home");
        // Ours, less what `environment` sets anew: the first of a name is the one that counts.
        for (char** e = environ; *e; ++e) {
            std::string inherited = *e;
            std::string name = inherited.substr(0, inherited.find('=') + 1);
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const std::string& mine) { return mine.starts_with(name); }))
                environment.push_back(inherited);
        }
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = dir_ / "output.txt";
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = 0;
        int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    std::string output() const { return dir_.read("output.txt"); }

    TempDir dir_{"dk-run"};
};

std::set<uint32_t> coloursOf(const engine::Image& shot) {
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            auto p = shot.pixel(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    return colours;
}

TEST_F(DemoRun, HeadlessWithAScriptWritesTheLastFrame) {
    dir_.write("script.txt", "# a tap, a drag of the star at the right, the back key\n"
                             "at 0.5 tap 200 200\n"
                             "at 0.8 drag 614 512 500 300 0.4\n"
                             "at 1.6 back\n");
    ASSERT_EQ(run({"--headless", "--demo", "--size", "384x512", "--seconds", "5", "--seed", "7", "--offline",
                   "--script", dir_ / "script.txt", "--screenshot", dir_ / "shot.png", "--log",
                   dir_ / "log.txt", "--data", dir_ / "data"}),
              0)
        << output();

    std::string log = dir_.read("log.txt");
    EXPECT_NE(log.find("[demo] tap 1 at (100, 100)"), std::string::npos) << log;
    EXPECT_NE(log.find("[demo] star 7 dropped at (250, 150)"), std::string::npos) << log;
    // The back key ends the demo long before the five seconds are up.
    EXPECT_NE(log.find("[demo] back key"), std::string::npos) << log;
    EXPECT_EQ(log.find("stopped after 5.00 s"), std::string::npos) << log;

    engine::Image shot = engine::Image::fromFile(dir_ / "shot.png");
    ASSERT_EQ(shot.width(), 384);
    ASSERT_EQ(shot.height(), 512);
    // Background, donut, stars, text and bar: a blank or one-colour frame has one or two.
    EXPECT_GT(coloursOf(shot).size(), 50u);
    EXPECT_NE(shot.pixel(192, 256), shot.pixel(4, 4));
}

TEST_F(DemoRun, InAWindowUnderXvfb) {
    std::string xvfb = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfb))
        GTEST_SKIP() << "no xvfb-run here (tools/install-deps.sh installs it)";
    dir_.write("script.txt", "at 0.3 tap 200 200\nat 0.6 back\n");
    // SDL's video drivers (D-Bus, the GL driver) keep some memory past SDL_Quit: the leak check
    // is for our code, which the headless run checks.
    ASSERT_EQ(run({"--demo", "--size", "384x512", "--zoom", "0.5", "--seconds", "5", "--offline", "--script",
                   dir_ / "script.txt", "--screenshot", dir_ / "shot.png", "--log", dir_ / "log.txt",
                   "--data", dir_ / "data"},
                  {xvfb, "-a"}, {"ASAN_OPTIONS=detect_leaks=0"}),
              0)
        << output();
    std::string log = dir_.read("log.txt");
    EXPECT_NE(log.find("192x256 window"), std::string::npos) << log;
    EXPECT_NE(log.find("[demo] tap 1 at (100, 100)"), std::string::npos) << log;
    EXPECT_NE(log.find("[demo] back key"), std::string::npos) << log;
    // The window's own pixels: the device at half size.
    engine::Image shot = engine::Image::fromFile(dir_ / "shot.png");
    ASSERT_EQ(shot.width(), 192);
    ASSERT_EQ(shot.height(), 256);
    EXPECT_GT(coloursOf(shot).size(), 20u);
}

TEST_F(DemoRun, TheCommandLineIsCheckedBeforeAnythingOpens) {
    dir_.write("bad.txt", "at 1 tap 1\nat 2 wave\n");
    std::string manyBad;
    for (int i = 0; i < 30; ++i)
        manyBad += "at 1 wave\n";
    dir_.write("many.txt", manyBad);
    dir_.write("a-file", "not a folder");
    fs::create_directories(dir_ / "empty-pack");
    dir_.write("half-pack/pack_list.txt", "BT_Menu.png\nbutton.mp3\n");
    dir_.write("half-pack/BT_Menu.png", "x");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--screenshot FILE"},
        {{"-h"}, 0, "--screenshot FILE"},
        {{"--version"}, 0, "donut-kitchen 1."},
        {{"--bogus"}, 2, "unknown option --bogus (try "},
        {{"--size", "0x10"}, 2, "bad value for --size"},
        {{"--headless", "--script", dir_ / "many.txt"}, 2, "many.txt: 10 more bad lines"},
        {{"--headless", "--seconds", "1", "--assets", dir_ / "missing-pack"}, 1, "no asset pack at"},
        {{"--headless", "--seconds", "1", "--assets", dir_ / "empty-pack"}, 1, "is not an asset pack"},
        {{"--headless", "--seconds", "1", "--assets", dir_ / "half-pack"},
         1,
         "lacks 1 of its 2 files: button.mp3"},
        {{"--headless", "--seconds", "1", "--data", dir_ / "a-file"}, 1, "is a file, not a folder"},
        {{"--headless", "--seconds", "1", "--data", dir_ / "a-file/sub"}, 1, "cannot make the data folder"},
        {{"--headless", "--seconds", "1", "--log", dir_ / "no-folder/log.txt"},
         1,
         "cannot write the log file"},
        {{"--headless", "--script", dir_ / "bad.txt"}, 2, "bad.txt:2:"},
        {{"--headless", "--script", dir_ / "missing.txt"}, 2, "cannot read the script"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args.back();
        EXPECT_NE(output().find(c.says), std::string::npos) << output();
    }
    EXPECT_EQ(output().find("Usage:"), std::string::npos) << "a usage error is one line, not the whole text";
}

// Where SDL can reach no display it falls back to a driver that shows nothing: that is no
// window, and the program says so instead of running unseen.
TEST_F(DemoRun, AVideoDriverThatShowsNothingIsRefused) {
    for (const char* driver : {"offscreen", "dummy"}) {
        EXPECT_EQ(run({"--demo", "--seconds", "1", "--offline"}, {},
                      {std::string("SDL_VIDEODRIVER=") + driver, "SDL_AUDIODRIVER=dummy"}),
                  1)
            << driver;
        EXPECT_NE(output().find("shows nothing"), std::string::npos) << output();
        EXPECT_NE(output().find("--headless"), std::string::npos) << output();
    }
}

// The title's loading sounds play over the music: with SDL's disk driver the program writes
// what it would send to the speakers, and no sample of it may reach full scale (the mixer
// clips there).
TEST_F(DemoRun, TheMixStaysBelowFullScaleOverTheLoadingSounds) {
    const std::string raw = dir_ / "mix.raw";
    ASSERT_EQ(run({"--headless", "--seconds", "12", "--offline", "--data", dir_ / "data"}, {},
                  {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw}),
              0)
        << output();
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 44100u) << "the mixer wrote nothing";
    int peak = 0;
    size_t atFullScale = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int16_t sample =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
        atFullScale += sample == INT16_MAX || sample == INT16_MIN;
    }
    EXPECT_EQ(atFullScale, 0u);
    EXPECT_LT(peak, 32767 * 9 / 10) << "headroom left for a louder moment";
    EXPECT_GT(peak, 1000) << "the sounds were heard at all";
}

} // namespace
