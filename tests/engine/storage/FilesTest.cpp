/*
 * Checks how files are found, read and written: lookup through the search folders, reads that tell
 * a missing file from an empty one, writes that go through a temporary and a rename, and the
 * choice of the writable folder. FilesTest works on the process-wide Files object and puts its
 * writable path back afterwards. DefaultFolderTest changes environment variables instead and
 * restores them. Real files in a temporary folder are used throughout, and folder listings show
 * what a write or a clean-up left behind.
 */
#include "engine/storage/Files.h"

#include "engine/system/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using engine::Files;

namespace {

// Bare names of what lies directly in the folder, without descending. A set, because
// directory_iterator gives no fixed order.
std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { files.clearSearchPaths(); }
    void TearDown() override {
        files.clearSearchPaths();
        files.setWritablePath(savedWritable);
        engine::setLogToStderr(true);
    }

    Files& files = Files::get();
    // Read while the fixture is built, before a test can change it. It must stay declared after
    // files, since members are initialised in that order.
    std::string savedWritable = files.writablePath();
    TempDir dir;
};

TEST_F(FilesTest, SearchFoldersAreTriedInOrderAddedOnce) {
    dir.write("first/a.txt", "from first");
    dir.write("second/a.txt", "from second");
    dir.write("second/b.txt", "only in second");

    files.addSearchPath(dir / "first"); // without the slash: it is added
    files.addSearchPath(dir / "second/");
    files.addSearchPath(dir / "first/"); // again: keeps its place ahead of second

    EXPECT_EQ(files.readText("a.txt"), "from first");
    EXPECT_EQ(files.fullPath("b.txt"), dir / "second/b.txt");
    EXPECT_EQ(files.readText("b.txt"), "only in second");

    // a.txt was found a moment ago, so this also shows that an earlier hit is not remembered once
    // the folders are gone.
    files.clearSearchPaths();
    EXPECT_FALSE(files.exists("a.txt"));
}

TEST_F(FilesTest, ExistingPathIsKeptAsGiven) {
    dir.write("a.txt", "direct");
    dir.write("search/a.txt", "searched");
    files.addSearchPath(dir / "search");

    EXPECT_EQ(files.fullPath(dir / "a.txt"), dir / "a.txt");
    std::string relative = fs::relative(dir / "a.txt").string();
    // Makes sure the next checks really try a path relative to the working directory, not a second
    // absolute one.
    ASSERT_NE(relative.front(), '/');
    EXPECT_EQ(files.fullPath(relative), relative);
    EXPECT_EQ(files.readText(relative), "direct");
}

TEST_F(FilesTest, MissingFilesAreEmptyAndUnreadable) {
    dir.write("search/folder/inside.txt", "x");
    files.addSearchPath(dir / "search");

    const std::string cases[] = {
        "", "missing.txt",
        "folder",            // a folder is not a file
        dir / "nowhere.txt", // absolute paths are not looked up in the search folders
    };
    for (const auto& name : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.fullPath(name), "");
        EXPECT_FALSE(files.exists(name));
        // nullopt means there is no file to read; a file of no bytes gives a value that is empty.
        EXPECT_EQ(files.readBytes(name), std::nullopt);
        EXPECT_EQ(files.readText(name), std::nullopt);
    }
}

TEST_F(FilesTest, EmptyFileReadsAsEmptyNotMissing) {
    dir.write("empty.txt", "");
    EXPECT_EQ(files.readText(dir / "empty.txt"), "");
    EXPECT_EQ(files.readBytes(dir / "empty.txt"), std::vector<uint8_t>{});
}

TEST_F(FilesTest, BytesRoundTripExactly) {
    // Every byte value, and longer than one read chunk.
    std::vector<uint8_t> bytes(70000);
    // 7 is odd, so i * 7 runs through all 256 byte values in each block of 256, and i / 256 shifts
    // every block by one: byte 1 is 7, byte 257 is 8. Neighbouring blocks differ, so one read
    // twice or left out would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    ASSERT_TRUE(files.writeBytes(dir / "blob.bin", bytes.data(), bytes.size()));
    EXPECT_EQ(files.readBytes(dir / "blob.bin"), bytes);
}

TEST_F(FilesTest, WriteReplacesThroughRename) {
    dir.write("feed.json", "old feed");
    // Opened before the write on purpose: a rename moves the name to the new file, while an open
    // stream stays on the old one.
    std::ifstream reader(dir / "feed.json", std::ios::binary);
    ASSERT_TRUE(reader.is_open());

    ASSERT_TRUE(files.writeText(dir / "feed.json", "new feed, longer than the old one"));

    // A reader that opened the old file still sees all of it: the new one came in beside it,
    // it was not written over it.
    std::stringstream seen;
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), "old feed");
    EXPECT_EQ(files.readText(dir / "feed.json"), "new feed, longer than the old one");
    // The temporary took the final name, so nothing else remains in the folder.
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"feed.json"});
}

TEST_F(FilesTest, FailedWriteReturnsFalseAndLeavesNoTemporary) {
    engine::setLogToStderr(false);
    fs::create_directory(dir / "taken");
    const std::string cases[] = {
        dir / "missing/out.txt", // folder missing
        dir / "taken",           // a folder is in the way of the rename
        "",
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files.writeText(path, "content"));
        // Also shows that the missing folder was not created on the way.
        EXPECT_EQ(listing(dir.path()), std::set<std::string>{"taken"});
        EXPECT_TRUE(fs::is_empty(dir / "taken"));
    }
}

// A writer killed between its write and its rename leaves its temporary for good unless the
// next start clears it; a writer still running (a second copy of the game) keeps its own.
TEST_F(FilesTest, TemporariesOfWritersThatAreGoneAreRemovedAtStart) {
    engine::setLogToStderr(false);
    // Gives a process id that was real and is now free. The waitpid below matters: until the child
    // is reaped, its id still counts as an existing process.
    const pid_t gone = fork();
    // _exit, not exit: the child must not run the exit handlers or flush the buffers it copied
    // from the test process.
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string goneTmp = ".tmp." + std::to_string(gone) + ".";
    // The parent stands for another writer that is still running.
    const std::string liveTmp = ".tmp." + std::to_string(getppid()) + ".";
    const std::string ownTmp = ".tmp." + std::to_string(getpid()) + ".";
    dir.write("data/moregame.json" + goneTmp + "0", "half a feed");
    dir.write("data/settings.db" + goneTmp + "17", "x");
    dir.write("data/webPoster1.png" + liveTmp + "3", "being written");
    dir.write("data/bannerFile.json" + ownTmp + "1", "being written");
    dir.write("data/notes.tmp.txt", "a file of the player's own");
    // The id is of a dead process, but x1 is not a number as the endings 0 and 17 are, so the name
    // does not match and the file stays.
    dir.write("data/a.tmp." + std::to_string(gone) + ".x1", "not ours");
    dir.write("data/moregame.json", "the feed");

    // Setting the path is what clears the leftovers; no other call is needed.
    files.setWritablePath(dir / "data");
    EXPECT_EQ(
        listing(dir / "data"),
        (std::set<std::string>{"webPoster1.png" + liveTmp + "3", "bannerFile.json" + ownTmp + "1",
                               "notes.tmp.txt", "a.tmp." + std::to_string(gone) + ".x1", "moregame.json"}));
    // The sweep returns how many it removed: zero, as the first one already took both.
    EXPECT_EQ(files.removeLeftoverTemporaries(), 0);
}

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithOneSlash) {
    // Neither a nor b exists yet, so the parent folder has to be made too.
    files.setWritablePath(dir / "a/b");
    EXPECT_EQ(files.writablePath(), dir / "a/b/");
    EXPECT_TRUE(fs::is_directory(dir / "a/b"));

    files.setWritablePath(dir / "a/b/");
    EXPECT_EQ(files.writablePath(), dir / "a/b/");
}

// Saves the two variables before each test and puts them back after, since setenv changes them for
// the whole process and later tests would see the made-up folders.
class DefaultFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        save("XDG_DATA_HOME", xdg_);
        save("HOME", home_);
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", xdg_);
        restore("HOME", home_);
    }

private:
    static void save(const char* name, std::optional<std::string>& slot) {
        // An unset variable leaves the slot empty, which restore tells apart from one set to "".
        // The value is copied, because a later setenv may invalidate the pointer from getenv.
        if (const char* value = std::getenv(name))
            slot = value;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> xdg_, home_;
};

TEST_F(DefaultFolderTest, PrefersAbsoluteXdgDataHome) {
    struct Case {
        const char* xdg; // nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/data/home", "/data/home/DonutKitchen/"},
        {"/data/home/", "/data/home/DonutKitchen/"},
        {nullptr, "/home/cook/.local/share/DonutKitchen/"},
        {"", "/home/cook/.local/share/DonutKitchen/"},
        {"relative/data", "/home/cook/.local/share/DonutKitchen/"},
    };
    // Fixed, so that the fallback results do not depend on who runs the test.
    setenv("HOME", "/home/cook", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        // An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME. With or
        // without a final slash, /data/home gives the same folder.
        EXPECT_EQ(Files::defaultWritableFolder("DonutKitchen"), c.expected);
    }
}

} // namespace
