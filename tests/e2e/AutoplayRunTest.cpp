// The program playing itself headless, as `--headless --autoplay --shots DIR` runs it: from the
// title screen through every screen that has a player, ending at the first that has none.
#include "engine/render/Image.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Size {
    const char* text;
    int width, height;
};

// A screen the run must reach, and the shots it must leave on the way. Later screens' players
// take the run further; it ends with status 0 where the players end.
constexpr const char* kReaches = "Donut_Level2";
const std::vector<std::string> kShots = {"title", "step1-sugar", "step1-egg", "step1-mixer", "step1-done"};

class AutoplayRun : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dk-autoplay-XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Exit status; standard output and error go to output().
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), DK_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = folder_ + "output.txt";
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = 0;
        const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    std::string output() const {
        std::ifstream in(folder_ + "output.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string folder_;
};

TEST_P(AutoplayRun, PlaysFromTheTitleIntoStepTwoWithItsShots) {
    const Size size = GetParam();
    const std::string shots = folder_ + "shots";
    ASSERT_EQ(run({"--headless", "--autoplay", "--shots", shots, "--size", size.text, "--offline", "--seed",
                   "3", "--data", folder_ + "data", "--assets", DK_PACK_DIR}),
              0)
        << output();
    EXPECT_NE(output().find(std::string("playing ") + kReaches), std::string::npos) << output();
    for (const std::string& name : kShots) {
        engine::Image shot = engine::Image::fromFile(shots + "/" + name + ".png");
        EXPECT_EQ(shot.width(), size.width) << name;
        EXPECT_EQ(shot.height(), size.height) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AutoplayRun,
                         ::testing::Values(Size{"768x1024", 768, 1024}, Size{"1080x1920", 1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
