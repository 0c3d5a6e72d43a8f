// A headless run must cost what a window's costs: each frame is drawn before the next is built,
// so nothing piles up in the GL however long it runs. The title screen over a minute of game time
// holds about as much memory as it did once it was all built.
#include "tests/e2e/Spawn.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The title screen is complete at 13.5 s: the overlay is gone and every button has come in.
constexpr const char* kBuiltSeconds = "15";
constexpr const char* kMinuteSeconds = "60";
// A quarter of the design size: the growth came with every frame whatever its size, and small
// frames keep the minute short.
constexpr const char* kSize = "192x256";
// What the minute may add to the built screen's peak. Frames left to pile up added hundreds of
// mebibytes.
constexpr long kMarginKiB = 32 * 1024;

class HeadlessMemory : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("dk-headless-memory-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    pid_t start(const char* seconds) {
        const std::string run = folder_.string() + "/" + seconds;
        fs::create_directories(run);
        int out = ::open((run + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Under AddressSanitizer freed memory waits in a quarantine that would grow with the run.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asanOptions =
            std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=8";
        pid_t pid = e2e::spawn({DK_PROGRAM, "--headless", "--offline", "--size", kSize, "--seconds", seconds,
                                "--seed", "7", "--data", run + "/data", "--assets", DK_PACK_DIR},
                               {asanOptions}, out);
        ::close(out);
        return pid;
    }

    fs::path folder_;
};

TEST_F(HeadlessMemory, AMinuteOfTheTitleScreenStaysWithinAFlatMargin) {
    // Both at once: they share nothing but the machine.
    const pid_t built = start(kBuiltSeconds);
    const pid_t minute = start(kMinuteSeconds);
    const e2e::Ended atBuilt = e2e::waitFor(built);
    const e2e::Ended atMinute = e2e::waitFor(minute);
    ASSERT_EQ(atBuilt.status, 0);
    ASSERT_EQ(atMinute.status, 0);
    EXPECT_LT(atMinute.peakKiB - atBuilt.peakKiB, kMarginKiB)
        << "peak " << atBuilt.peakKiB / 1024 << " MiB at " << kBuiltSeconds << " s, "
        << atMinute.peakKiB / 1024 << " MiB at " << kMinuteSeconds << " s";
}

} // namespace
