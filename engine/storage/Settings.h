#pragma once

#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The game's persisted key-value settings: one SQLite file, one row per key. A key never
// written reads false, 0 or "". Every set is committed to disk before it returns, and every
// call may come from any thread (the host calls in on its own). What the file cannot keep (a
// full disk, a read-only folder, a store busy past its timeout) lives on in memory for the run,
// so a toggle always reads back what was set; the first such write is logged once.
class Settings {
public:
    static Settings& get();

    // "<writable folder>settings.db", where the game keeps its store.
    static std::string defaultFile();

    Settings() = default;
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Closes any store already open first. A file that is not a database (or fails its
    // integrity check) is moved aside under "<file>.corrupt" (a number added if taken) and a new
    // store made; an intact store that cannot be written is opened read-only with its values.
    // False, with the reason logged, when no file could be opened: the values then live in
    // memory only.
    bool open(const std::string& dbFile);
    // Closes the file and forgets what was kept in memory.
    void close();
    // True while a file backs the store (read-only included).
    bool isOpen();
    bool isReadOnly();

    // Other types convert: bool to int 1/0, int to its text, text to true only for "1"/"true".
    bool getBool(const std::string& key);
    int getInt(const std::string& key);
    std::string getString(const std::string& key);

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // A value as SQLite keeps it: a number (bools are 1 and 0) or a text.
    using Value = std::variant<long long, std::string>;
    struct Entry {
        std::string key;
        Value value;
        bool operator==(const Entry&) const = default;
    };
    // Every key written and its value, by key: the store as it stands, so a run can be set up
    // again exactly as another one began.
    std::vector<Entry> entries();

private:
    bool openLocked(const std::string& dbFile, bool readOnly, int& rc);
    bool openReadOnlyLocked(const std::string& dbFile);
    void closeLocked();
    // Steps the lookup; true when a row is there to read. finishFindLocked resets it.
    bool findLocked(const std::string& key);
    void finishFindLocked();
    // Binds the key of a write; false (logged) when the write is dropped. The caller binds the
    // value, then finishStoreLocked runs and resets it.
    bool beginStoreLocked(const std::string& key);
    // Runs the bound write; when it fails the value is kept in memory instead.
    void finishStoreLocked(const std::string& key, Value value);
    const Value* keptLocked(const std::string& key) const;

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, Value, std::less<>> kept_;
    bool writeFailureLogged_ = false;
    std::string lastError_;
};

} // namespace engine
