#include "engine/storage/Settings.h"

#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <sqlite3.h>
#include <string_view>
#include <strings.h>

namespace engine {
namespace {

const char* const kTag = "Settings";

// WAL keeps readers off the writer's lock; synchronous=FULL is what makes a WAL commit durable
// (NORMAL may lose the last ones on power loss). The value column has no type so each value
// keeps the type it was written with.
const char* const kSetup = "PRAGMA journal_mode=WAL;"
                           "PRAGMA synchronous=FULL;"
                           "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value);";
const char* const kSelect = "SELECT value FROM settings WHERE key = ?1";
const char* const kUpsert = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";

} // namespace

Settings& Settings::get() {
    static Settings settings;
    return settings;
}

std::string Settings::defaultFile() {
    return Files::get().writablePath() + "settings.db";
}

Settings::~Settings() {
    closeLocked();
}

bool Settings::open(const std::string& dbFile) {
    std::lock_guard lock(mutex_);
    closeLocked();
    if (dbFile.empty()) {
        log(kTag, "no settings file given");
        return false;
    }
    int rc = sqlite3_open_v2(dbFile.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Another process may hold the lock for a moment (a second copy of the game on desktop).
        sqlite3_busy_timeout(db_, 2000);
        rc = sqlite3_exec(db_, kSetup, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) {
        log(kTag, "cannot open %s: %s", dbFile.c_str(), db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        closeLocked();
        return false;
    }
    return true;
}

void Settings::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

bool Settings::isOpen() {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

void Settings::closeLocked() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
    select_ = nullptr;
    upsert_ = nullptr;
    db_ = nullptr;
}

bool Settings::findLocked(const std::string& key) {
    if (!select_)
        return false;
    // SQLITE_STATIC: the key outlives the statement's use, which ends with the reset.
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        log(kTag, "cannot read %s: %s", key.c_str(), sqlite3_errmsg(db_));
    return false;
}

void Settings::finishFindLocked() {
    if (!select_)
        return;
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
}

bool Settings::beginStoreLocked(const std::string& key) {
    if (!upsert_) {
        log(kTag, "not open, dropped the write of %s", key.c_str());
        return false;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return true;
}

void Settings::finishStoreLocked(const std::string& key) {
    // Autocommit: the step is its own transaction, on disk when it is done.
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        log(kTag, "cannot write %s: %s", key.c_str(), sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

bool Settings::getBool(const std::string& key) {
    std::lock_guard lock(mutex_);
    bool value = false;
    if (findLocked(key)) {
        if (sqlite3_column_type(select_, 0) == SQLITE_TEXT) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
            value = std::string_view(text) == "1" || strcasecmp(text, "true") == 0;
        } else {
            value = sqlite3_column_int64(select_, 0) != 0;
        }
    }
    finishFindLocked();
    return value;
}

int Settings::getInt(const std::string& key) {
    std::lock_guard lock(mutex_);
    int value = findLocked(key) ? sqlite3_column_int(select_, 0) : 0;
    finishFindLocked();
    return value;
}

std::string Settings::getString(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::string value;
    if (findLocked(key)) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        if (text)
            value.assign(text, static_cast<size_t>(sqlite3_column_bytes(select_, 0)));
    }
    finishFindLocked();
    return value;
}

void Settings::setBool(const std::string& key, bool value) {
    std::lock_guard lock(mutex_);
    if (!beginStoreLocked(key))
        return;
    sqlite3_bind_int(upsert_, 2, value ? 1 : 0);
    finishStoreLocked(key);
}

void Settings::setInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    if (!beginStoreLocked(key))
        return;
    sqlite3_bind_int(upsert_, 2, value);
    finishStoreLocked(key);
}

void Settings::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (!beginStoreLocked(key))
        return;
    sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    finishStoreLocked(key);
}

} // namespace engine
