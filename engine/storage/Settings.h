#pragma once

#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The game's persisted key-value settings: one SQLite file, one row per key. A key never
// written reads false, 0 or "". Every set is committed to disk before it returns, and every
// call may come from any thread (the host calls in on its own).
class Settings {
public:
    static Settings& get();

    // "<writable folder>settings.db", where the game keeps its store.
    static std::string defaultFile();

    Settings() = default;
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Closes any store already open first. On failure the reason is logged and the store
    // stays closed: reads give the defaults and sets are dropped.
    bool open(const std::string& dbFile);
    void close();
    bool isOpen();

    // Other types convert: bool to int 1/0, int to its text, text to true only for "1"/"true".
    bool getBool(const std::string& key);
    int getInt(const std::string& key);
    std::string getString(const std::string& key);

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

private:
    void closeLocked();
    // Steps the lookup; true when a row is there to read. finishFindLocked resets it.
    bool findLocked(const std::string& key);
    void finishFindLocked();
    // Binds the key of a write; false (logged) when the write is dropped. The caller binds the
    // value, then finishStoreLocked runs and resets it.
    bool beginStoreLocked(const std::string& key);
    void finishStoreLocked(const std::string& key);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

} // namespace engine
