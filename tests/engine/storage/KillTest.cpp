#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kDefaultKills = 24;
// A kill lands after this many rounds at most have been reported.
constexpr uint32_t kMaxRoundsBeforeKill = 12;

int killCount() {
    const char* env = std::getenv("DK_KILLS");
    return env ? std::atoi(env) : kDefaultKills;
}

std::string integrity(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

// The round a whole feed file belongs to; -1 for a file that is not whole.
int feedRound(const std::string& text) {
    const std::string head = "{\"round\":";
    if (text.rfind(head, 0) != 0 || text.size() < 3 || text.substr(text.size() - 2) != "]}")
        return -1;
    return std::atoi(text.c_str() + head.size());
}

// A child writes settings and a feed in a loop and is killed at a random moment: after every
// kill the store opens, passes its integrity check and holds every write that had returned,
// the feed is a whole one at least as new, and the next start removes the half-written
// temporaries. DK_KILLS sets the number of kills (tools/kill-test.sh for long runs).
TEST(StorageKillTest, EveryWriteThatReturnedSurvivesAKill) {
    engine::setLogToStderr(false);
    engine::seedRandom(20261224);
    TempDir dir;
    const std::string folder = dir / "data";
    std::filesystem::create_directories(folder);
    const std::string writer = std::string(DK_STORAGE_WRITER);
    const int kills = killCount();
    const std::string savedWritable = engine::Files::get().writablePath();
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(writer.c_str()), const_cast<char*>(folder.c_str()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, writer.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);

        // Reported rounds are counted, not waited for: the kill falls wherever the writer is.
        const uint32_t killAfter = 1 + engine::random32() % kMaxRoundsBeforeKill;
        std::string reported;
        uint32_t lines = 0;
        char buffer[256];
        while (lines < killAfter) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            ASSERT_GT(n, 0) << "the writer stopped by itself";
            reported.append(buffer, static_cast<size_t>(n));
            lines = static_cast<uint32_t>(std::count(reported.begin(), reported.end(), '\n'));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            reported.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        const size_t lastLine = reported.rfind('\n', reported.size() - 2);
        const int lastReturned =
            std::atoi(reported.c_str() + (lastLine == std::string::npos ? 0 : lastLine + 1));

        EXPECT_EQ(integrity(folder + "/settings.db"), "ok");
        engine::Settings settings;
        ASSERT_TRUE(settings.open(folder + "/settings.db"));
        const int round = settings.getInt("round");
        EXPECT_GE(round, lastReturned);
        const std::string text = settings.getString("text");
        EXPECT_TRUE(text == "value " + std::to_string(round) || text == "value " + std::to_string(round - 1))
            << text << " in round " << round << ": a write that returned is lost";
        settings.close();
        std::ifstream feed(folder + "/moregame.json", std::ios::binary);
        const std::string feedText{std::istreambuf_iterator<char>(feed), std::istreambuf_iterator<char>()};
        EXPECT_GE(feedRound(feedText), lastReturned) << "the feed is whole and no older than the last write";

        // The next start of the game.
        engine::Files::get().setWritablePath(folder);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    }
    engine::Files::get().setWritablePath(savedWritable);
}

} // namespace
