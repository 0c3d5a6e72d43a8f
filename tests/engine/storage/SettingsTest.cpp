/*
 * Checks that a key-value store kept in an SQLite file gives back what was set, across types,
 * threads, restarts and files it cannot use. The fixture opens a new store in a temporary folder
 * for each test built on it, and two helpers pick the typed call from a variant, so one table can
 * mix types. The later tests open stores by hand, because how open meets an unreachable, damaged
 * or unwritable file is what they examine; there the number of captured log lines is part of the
 * result. The last test works on process-wide objects and puts the writable path back.
 */
#include "engine/storage/Settings.h"

#include "engine/storage/Files.h"
#include "engine/system/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

using engine::Settings;

namespace {

// Collects what the store logs, so a failure can be checked for its log line.
class LogCapture {
public:
    LogCapture() {
        engine::setLogToStderr(false);
        // The sink holds this object's address, so the capture must stay where it is until the
        // destructor takes the sink out again.
        id_ = engine::addLogSink([this](const std::string& tag, const std::string& line) {
            std::lock_guard lock(mutex_);
            if (tag == "Settings")
                lines_.push_back(line);
        });
    }
    ~LogCapture() {
        // Goes first: a line logged after the members are gone would be pushed into a dead vector.
        engine::removeLogSink(id_);
        engine::setLogToStderr(true);
    }
    size_t count() {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }

private:
    int id_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class SettingsTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can count on an
    // open store.
    void SetUp() override { ASSERT_TRUE(settings.open(file)); }

    // Order matters: file is built from dir, and members are destroyed in reverse, so the store
    // goes before its folder is removed.
    TempDir dir;
    std::string file = dir / "settings.db";
    Settings settings;
};

using Value = std::variant<bool, int, std::string>;

// Chooses the setter by the type the variant holds now, so Value(false) and Value(0) go through
// different calls.
void set(Settings& s, const std::string& key, const Value& value) {
    if (auto b = std::get_if<bool>(&value))
        s.setBool(key, *b);
    else if (auto i = std::get_if<int>(&value))
        s.setInt(key, *i);
    else
        s.setString(key, std::get<std::string>(value));
}

// Only the type held by like counts; its value is ignored, so a wrong read cannot be hidden by the
// expected one.
Value read(Settings& s, const std::string& key, const Value& like) {
    if (std::holds_alternative<bool>(like))
        return s.getBool(key);
    if (std::holds_alternative<int>(like))
        return s.getInt(key);
    return s.getString(key);
}

TEST_F(SettingsTest, UnknownKeysReadDefaults) {
    // One stored key makes sure the defaults come from a missing key and not just from an empty
    // store.
    settings.setInt("other", 5);
    EXPECT_FALSE(settings.getBool("isFirstTime"));
    EXPECT_EQ(settings.getInt("getPosterTurnIndex"), 0);
    EXPECT_EQ(settings.getString("webPosterURL"), "");
}

TEST_F(SettingsTest, EachTypeRoundTripsAndSurvivesReopen) {
    // Texts are wrapped in std::string because a bare literal may turn into the variant's bool.
    // The one with a nul also needs its length, 6 + 1 + 5 = 12, or it would end at "before".
    const std::vector<std::pair<std::string, Value>> cases = {
        {"bool true", true},
        {"bool false", false},
        {"int zero", 0},
        {"int negative", -1},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"text empty", std::string()},
        {"text", std::string("https://example.com/poster1.png")},
        {"text utf-8", std::string("crème brûlée 🍩")},
        {"text with nul", std::string("before\0after", 12)},
        {"text long", std::string(100000, 'x')},
    };
    for (const auto& [key, value] : cases)
        set(settings, key, value);

    // Pass 0 reads through the store that did the writing; pass 1 reads after a close and open, so
    // its values must come from the file.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [key, value] : cases) {
            SCOPED_TRACE(key + (pass ? " after reopen" : ""));
            // Variants are equal only if both the held type and the value match.
            EXPECT_EQ(read(settings, key, value), value);
        }
        settings.close();
        ASSERT_TRUE(settings.open(file));
    }
}

TEST_F(SettingsTest, LaterSetReplacesEarlierOfAnyType) {
    settings.setInt("key", 7);
    settings.setString("key", "seven");
    EXPECT_EQ(settings.getString("key"), "seven");
    settings.setBool("key", false);
    EXPECT_FALSE(settings.getBool("key"));
    // The text "seven" is gone and the bool reads as "0": a key has one value, whatever type it
    // was set with.
    EXPECT_EQ(settings.getString("key"), "0");
}

TEST_F(SettingsTest, ReadsConvertAcrossTypes) {
    struct Case {
        Value written;
        bool asBool;
        int asInt;
        std::string asText;
    };
    // Numbers are true unless zero, but text is true only for "1" and "true" in either case shown.
    // So the number 42 reads as true while the text "17" reads as false, though its int is 17.
    // Text that does not start with a number gives 0.
    const Case cases[] = {
        {true, true, 1, "1"},
        {false, false, 0, "0"},
        {42, true, 42, "42"},
        {-3, true, -3, "-3"},
        {0, false, 0, "0"},
        {std::string("1"), true, 1, "1"},
        {std::string("true"), true, 0, "true"},
        {std::string("TRUE"), true, 0, "TRUE"},
        {std::string("0"), false, 0, "0"},
        {std::string("yes"), false, 0, "yes"},
        {std::string("17"), false, 17, "17"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A key of its own for each case, so no case reads what an earlier one left.
        std::string key = "key" + std::to_string(n++);
        SCOPED_TRACE(key);
        set(settings, key, c.written);
        EXPECT_EQ(settings.getBool(key), c.asBool);
        EXPECT_EQ(settings.getInt(key), c.asInt);
        EXPECT_EQ(settings.getString(key), c.asText);
    }
}

TEST_F(SettingsTest, KeysAreDataNotSql) {
    const std::vector<std::string> keys = {
        "it's",
        "say \"hi\"",
        "'); DROP TABLE settings; --",
        "\" OR 1=1 --",
        "?1",
        "%s%n%d",
        "isWebPosterLoadedInCache%d",
        "",
        "ключ",
        std::string("nul\0key", 7),
        std::string("nul\0other", 9),
    };
    // All keys are written before the first is read, so two keys taken for the same one would show
    // as a wrong number. Adding 100 keeps every value away from the default 0.
    for (size_t i = 0; i < keys.size(); ++i)
        settings.setInt(keys[i], static_cast<int>(i) + 100);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(settings.getInt(keys[i]), static_cast<int>(i) + 100);
    }
    // The last two keys differ only after their nul. Cut there, both would be "nul", the later 110
    // would replace 109, and this read would not give 0.
    EXPECT_EQ(settings.getInt("nul"), 0);
}

TEST_F(SettingsTest, SetIsCommittedWhenItReturns) {
    settings.setString("lastFeed", "committed");

    // A second connection sees it while ours is still open: nothing waits in a transaction.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = 'lastFeed'", -1, &query, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    // Compared before the finalize below, since the text belongs to the statement and goes with
    // it.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), "committed");
    sqlite3_finalize(query);
    // Comes after the finalize: SQLite refuses to close a connection that still has a statement.
    sqlite3_close(other);
}

TEST_F(SettingsTest, SetsFromAnotherThreadAllLandWhileMainThreadReads) {
    constexpr int kCount = 200;
    std::atomic<bool> done{false};
    // Numbers start at i + 1, so a stored value is never 0 and 0 can only mean "not written yet".
    std::thread writer([&] {
        for (int i = 0; i < kCount; ++i) {
            settings.setInt("int" + std::to_string(i), i + 1);
            settings.setString("text" + std::to_string(i), "value " + std::to_string(i));
        }
        done = true;
    });

    // Each read sees either nothing yet or the whole value, never anything else.
    int wrong = 0;
    while (!done) {
        // Every seventh key, 29 of the 200, keeps a round short. The writer may finish before many
        // rounds are done; the loop after the reopen checks all keys.
        for (int i = 0; i < kCount; i += 7) {
            int value = settings.getInt("int" + std::to_string(i));
            if (value != 0 && value != i + 1)
                ++wrong;
            std::string text = settings.getString("text" + std::to_string(i));
            if (!text.empty() && text != "value " + std::to_string(i))
                ++wrong;
        }
    }
    writer.join();
    EXPECT_EQ(wrong, 0);

    // Reopening makes the last loop read what reached the file.
    settings.close();
    ASSERT_TRUE(settings.open(file));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(settings.getInt("int" + std::to_string(i)), i + 1) << i;
        ASSERT_EQ(settings.getString("text" + std::to_string(i)), "value " + std::to_string(i)) << i;
    }
}

// Without a file the store still answers what was set this run, so a toggle always toggles.
TEST(SettingsOpenTest, WithoutAFileValuesLiveInMemoryAndTheFirstFailedWriteIsLoggedOnce) {
    TempDir dir;
    // A plain file under this name makes any path below it impossible to create.
    dir.write("a-file", "not a folder");
    const std::string cases[] = {
        dir / "a-file/settings.db",               // parent is a file: no one can create it
        "/nonexistent-dk-folder/sub/settings.db", // the store does not make folders
        "",
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        LogCapture logs;
        Settings settings;
        EXPECT_FALSE(settings.open(path));
        EXPECT_FALSE(settings.isOpen());
        // The failed open accounts for one line by itself.
        EXPECT_EQ(logs.count(), 1u);

        EXPECT_FALSE(settings.getBool("isSound"));
        // Three writes fail to reach a file but add one line between them, taking the count from 1
        // to 2. The second write replaces the first in memory, just as it would in a file.
        settings.setInt("isSound", 1);
        settings.setBool("isSound", false);
        settings.setString("name", "12 donuts");
        EXPECT_EQ(logs.count(), 2u) << "one line for the first write the file could not keep";
        EXPECT_FALSE(settings.getBool("isSound"));
        EXPECT_EQ(settings.getString("isSound"), "0");
        // Text that begins with digits gives the number before the rest, also when it is held in
        // memory.
        EXPECT_EQ(settings.getInt("name"), 12);
        EXPECT_EQ(settings.getString("name"), "12 donuts");

        // A good file afterwards works as if nothing had happened, and the memory is gone.
        ASSERT_TRUE(settings.open(dir / "good.db"));
        // The name set before this open must not leak into the newly opened store.
        EXPECT_EQ(settings.getString("name"), "");
        settings.setBool("isSound", true);
        EXPECT_TRUE(settings.getBool("isSound"));
        settings.close();
        // Removed so the next path starts with a new good.db and not with this round's isSound.
        std::filesystem::remove(dir / "good.db");
    }
}

TEST(SettingsOpenTest, AnUnreadableFileIsKeptAsideAndANewStoreMade) {
    // The first case fails at the first byte. The second has the right 16-byte SQLite header, 15
    // characters and a nul, followed by 4080 bytes of junk, so looking at the header alone would
    // not find it out.
    const std::string cases[] = {std::string(4096, 'g'),
                                 "SQLite format 3" + std::string(1, '\0') + std::string(4080, 'x')};
    for (const auto& garbage : cases) {
        TempDir dir;
        dir.write("settings.db", garbage);
        LogCapture logs;
        Settings settings;
        ASSERT_TRUE(settings.open(dir / "settings.db"));
        EXPECT_FALSE(settings.isReadOnly());
        // Setting the old file aside is logged, once.
        EXPECT_EQ(logs.count(), 1u);
        EXPECT_EQ(dir.read("settings.db.corrupt"), garbage) << "kept for a person to look at";
        settings.setBool("isFirstTime", true);
        settings.close();

        // The new store is a real one: a second start is not a first start again.
        ASSERT_TRUE(settings.open(dir / "settings.db"));
        EXPECT_TRUE(settings.getBool("isFirstTime"));
        settings.close();
        // The store is closed by now, so the good file can be overwritten with junk. The next open
        // finds .corrupt taken and has to choose another name.
        dir.write("settings.db", garbage);
        ASSERT_TRUE(settings.open(dir / "settings.db"));
        EXPECT_EQ(dir.read("settings.db.corrupt2"), garbage) << "an earlier one is not overwritten";
    }
}

// A store that can be read but not written (a read-only folder, a full disk, a WAL file that
// cannot be opened) keeps its values; what is set lives in memory on top of them.
TEST(SettingsOpenTest, AnIntactStoreThatCannotBeWrittenIsReadAsItIs) {
    TempDir dir;
    const std::string file = dir / "settings.db";
    {
        // The inner scope ends this store before a folder takes the name of its write-ahead log.
        Settings settings;
        ASSERT_TRUE(settings.open(file));
        settings.setBool("isSound", true);
        settings.setInt("V4VC_PlayVideo2", 1);
    }
    std::filesystem::create_directory(file + "-wal"); // the write-ahead log cannot be made

    LogCapture logs;
    Settings settings;
    // Open still succeeds here, unlike with an unreachable path; isReadOnly is what tells the two
    // kinds of open store apart.
    ASSERT_TRUE(settings.open(file));
    EXPECT_TRUE(settings.isReadOnly());
    EXPECT_EQ(logs.count(), 1u);
    EXPECT_TRUE(settings.getBool("isSound")) << "an intact store's values are kept";
    EXPECT_EQ(settings.getInt("V4VC_PlayVideo2"), 1);

    // Goes off, on and off again, so a write that was dropped or a stale value from the file would
    // show. The three together add one log line.
    settings.setBool("isSound", false);
    settings.setBool("isSound", true);
    settings.setBool("isSound", false);
    EXPECT_FALSE(settings.getBool("isSound")) << "the mute button mutes";
    EXPECT_EQ(logs.count(), 2u);
    // A key not set in this run still comes from the file underneath.
    EXPECT_EQ(settings.getInt("V4VC_PlayVideo2"), 1);
}

// The whole store, as a recording's start keeps it: what the file holds, with what only memory
// could keep in its place, each value of the type it was written with.
TEST(SettingsEntriesTest, ListEveryKeyAsTheGameReadsIt) {
    TempDir dir;
    const std::string file = dir / "settings.db";
    {
        Settings settings;
        ASSERT_TRUE(settings.open(file));
        // An open store with nothing set lists no entries.
        EXPECT_TRUE(settings.entries().empty());
        settings.setBool("isSound", true);
        settings.setInt("V4VC_PlayVideo2", -7);
        settings.setString("lastPosterWas", std::string("a\0b", 3));
        settings.setString("empty", "");
    }
    std::filesystem::create_directory(file + "-wal"); // read-only from here: writes stay in memory
    Settings settings;
    ASSERT_TRUE(settings.open(file));
    // This key is in the file as true, so the list must show the value from memory and show the
    // key once. The next key exists in memory only.
    settings.setBool("isSound", false);
    settings.setString("calmMode", "1");
    // Sorted by key bytes, so the capital V comes before the small letters, and keys from memory
    // are merged into that order. A bool is listed as the integer it is stored as, here 0.
    const std::vector<Settings::Entry> expected = {
        {"V4VC_PlayVideo2", -7LL},
        {"calmMode", std::string("1")},
        {"empty", std::string()},
        {"isSound", 0LL},
        {"lastPosterWas", std::string("a\0b", 3)},
    };
    EXPECT_EQ(settings.entries(), expected);
}

TEST(SettingsGameStoreTest, SurvivesRestartInTheWritableFolder) {
    TempDir dir;
    engine::Files& files = engine::Files::get();
    // Files is shared by the whole process; the old path is put back at the end so other tests do
    // not write into a removed folder.
    std::string savedWritable = files.writablePath();
    files.setWritablePath(dir / "data");

    Settings& settings = Settings::get();
    // The folder was given without a final slash, so the path must gain one before the file name.
    ASSERT_EQ(Settings::defaultFile(), dir / "data/settings.db");
    ASSERT_TRUE(settings.open(Settings::defaultFile()));
    settings.setBool("isFirstTime", true);
    settings.setInt("getPosterTurnIndex", 3);
    settings.close();
    EXPECT_FALSE(settings.isOpen());
    // A closed store falls back to the default even though 3 is in the file; the reopen below
    // brings it back.
    EXPECT_EQ(settings.getInt("getPosterTurnIndex"), 0);

    ASSERT_TRUE(settings.open(Settings::defaultFile()));
    EXPECT_TRUE(settings.getBool("isFirstTime"));
    EXPECT_EQ(settings.getInt("getPosterTurnIndex"), 3);
    settings.close();
    files.setWritablePath(savedWritable);
}

} // namespace
