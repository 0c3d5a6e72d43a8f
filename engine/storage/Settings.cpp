/*
 * Keeps key-value settings in an SQLite table, with an in-memory map for the writes the file did
 * not take. Opening tries read-write first, then either moves a corrupt file aside and starts
 * afresh or falls back to reading only. Lookups try the map before the table, since an entry there
 * is newer than the row it stands over; a write that reaches the table erases its entry. The
 * prepared statements are shared between calls, so the getters, setters, open and close take the
 * mutex, and the helpers ending in Locked expect it to be held.
 */
#include "engine/storage/Settings.h"

#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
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
// A read-only store is only read, but it must be ours.
const char* const kAll = "SELECT key, value FROM settings";
// An empty table passes, as sqlite3_exec needs no row; a missing table is an error.
const char* const kCheck = "SELECT 1 FROM settings LIMIT 1";
// A lock held longer than this makes the statement fail with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 2000;

// A file whose header reads but whose pages do not is as corrupt as garbage.
int checkIntegrity(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            // A sound file gives the single row "ok", a damaged one gives rows describing the
            // problems, so the first row decides.
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            rc = text && std::string_view(text) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(check);
    return rc;
}

} // namespace

// The shared store starts without a file: until open succeeds, sets go to kept_ and are read back
// from there.
Settings& Settings::get() {
    static Settings settings;
    return settings;
}

// Uses the writable folder as it is at the time of the call, so Files::setWritablePath has to come
// first.
std::string Settings::defaultFile() {
    return Files::get().writablePath() + "settings.db";
}

// Takes no lock, so no other thread may still be using the store.
Settings::~Settings() {
    closeLocked();
}

namespace {

bool isCorruption(int rc) {
    // Extended codes carry the primary one in their low byte: 267 (SQLITE_CORRUPT_VTAB) masks to
    // 11, SQLITE_CORRUPT.
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A file-name URI for SQLite: '%', '?' and '#' would end or escape the path.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            // Room for three characters and the terminator: '#' becomes "%23".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + query;
}

// Keeps an unreadable store for a person to look at, out of the way of a new one.
std::string moveAside(const std::string& dbFile) {
    std::string aside = dbFile + ".corrupt";
    // Tries ".corrupt", then ".corrupt2", ".corrupt3" and so on, so an earlier copy is not
    // overwritten.
    for (int n = 2; exists(aside); ++n)
        aside = dbFile + ".corrupt" + std::to_string(n);
    if (::rename(dbFile.c_str(), aside.c_str()) != 0)
        return "";
    // SQLite finds these files by name. The WAL may hold commits the main file lacks, so it has to
    // follow the old store and not lie beside the new one.
    for (const char* suffix : {"-wal", "-shm"})
        if (exists(dbFile + suffix))
            ::rename((dbFile + suffix).c_str(), (aside + suffix).c_str());
    return aside;
}

} // namespace

// Each step runs only while rc is still SQLITE_OK. On failure the reason goes to lastError_ and
// everything is closed again, so open can call this a second time with another mode. A read-only
// store leaves upsert_ null, which is how isReadOnly and the setters recognise it.
bool Settings::openLocked(const std::string& dbFile, bool readOnly, int& rc) {
    // NOMUTEX turns off SQLite's own locking of the connection; mutex_ already lets in one thread
    // at a time.
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // immutable: a WAL store in a folder we cannot write has no shared-memory file to make.
    const std::string name = readOnly ? fileUri(dbFile, "?immutable=1") : dbFile;
    rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc == SQLITE_OK) {
        // Another process may hold the lock for a moment (a second copy of the game on desktop).
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Opening reads little or nothing of the file, so one that is not a database is usually
        // first noticed here.
        rc = sqlite3_exec(db_, readOnly ? kCheck : kSetup, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = checkIntegrity(db_);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
    if (rc == SQLITE_OK && !readOnly)
        rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        return true;
    // The message belongs to the connection, so it is copied before closeLocked. sqlite3_errstr
    // serves when only the integrity check objected and the connection has no error of its own.
    lastError_ = db_ && sqlite3_errcode(db_) != SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    closeLocked();
    return false;
}

bool Settings::open(const std::string& dbFile) {
    std::lock_guard lock(mutex_);
    closeLocked();
    // Values kept for the previous file must not show through in the next one.
    kept_.clear();
    writeFailureLogged_ = false;
    if (dbFile.empty()) {
        log(kTag, "no settings file given, keeping the settings in memory");
        return false;
    }
    int rc = SQLITE_OK;
    if (openLocked(dbFile, false, rc))
        return true;
    // Only corruption moves the file. Any other failure, such as a folder without write
    // permission, leaves it in place and tries to read it; a file that does not exist goes
    // straight to memory.
    if (isCorruption(rc)) {
        const std::string aside = moveAside(dbFile);
        if (!aside.empty() && openLocked(dbFile, false, rc)) {
            log(kTag, "%s was unreadable, kept it as %s and made a new store", dbFile.c_str(), aside.c_str());
            return true;
        }
    } else if (exists(dbFile)) {
        // The read-only attempt overwrites lastError_, and the first reason is the one that tells
        // why the store cannot be written.
        const std::string reason = lastError_;
        if (openLocked(dbFile, true, rc)) {
            log(kTag, "cannot write %s (%s), reading it as it is", dbFile.c_str(), reason.c_str());
            return true;
        }
        lastError_ = reason;
    }
    log(kTag, "cannot open %s: %s, keeping the settings in memory", dbFile.c_str(), lastError_.c_str());
    return false;
}

void Settings::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
    kept_.clear();
}

bool Settings::isOpen() {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool Settings::isReadOnly() {
    std::lock_guard lock(mutex_);
    return db_ != nullptr && upsert_ == nullptr;
}

// Statements go before the connection, because sqlite3_close refuses while one is left. All three
// calls accept null, so this also works on a closed or half-opened store.
void Settings::closeLocked() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
    select_ = nullptr;
    upsert_ = nullptr;
    db_ = nullptr;
}

// On true the statement rests on its row, and the caller reads column 0 before it calls
// finishFindLocked.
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
    // A statement left on a row keeps its read transaction open. Clearing the bindings also drops
    // the pointer to the caller's key.
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
}

// The pointer is good only under the mutex, as a later write may erase or replace the entry.
const Settings::Value* Settings::keptLocked(const std::string& key) const {
    auto it = kept_.find(key);
    return it == kept_.end() ? nullptr : &it->second;
}

// False means there is no write statement. The setter then skips binding the value but still calls
// finishStoreLocked, which keeps it in memory.
bool Settings::beginStoreLocked(const std::string& key) {
    if (!upsert_)
        return false;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return true;
}

void Settings::finishStoreLocked(const std::string& key, Value value) {
    // Autocommit: the step is its own transaction, on disk when it is done.
    const int rc = upsert_ ? sqlite3_step(upsert_) : SQLITE_READONLY;
    if (upsert_) {
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }
    // A value kept from an earlier failure would now hide the newer row, so it is erased.
    if (rc == SQLITE_DONE) {
        kept_.erase(key);
        return;
    }
    if (!writeFailureLogged_) {
        writeFailureLogged_ = true;
        log(kTag, "cannot write %s: %s; keeping the settings it cannot write in memory for this run",
            key.c_str(), db_ ? sqlite3_errmsg(db_) : "no settings file");
    }
    kept_.insert_or_assign(key, std::move(value));
}

// The map and the table follow one rule, so a setting reads the same from either: the text "2" is
// false, while the number 2 is true.
bool Settings::getBool(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (const Value* kept = keptLocked(key)) {
        if (auto text = std::get_if<std::string>(kept))
            return *text == "1" || strcasecmp(text->c_str(), "true") == 0;
        return std::get<long long>(*kept) != 0;
    }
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
    if (const Value* kept = keptLocked(key)) {
        // As SQLite reads a text as a number: its leading digits.
        if (auto text = std::get_if<std::string>(kept))
            return static_cast<int>(std::strtol(text->c_str(), nullptr, 10));
        return static_cast<int>(std::get<long long>(*kept));
    }
    // SQLite converts text alike: "12abc" gives 12 and "abc" gives 0. The value is copied out
    // before the reset ends the row.
    int value = findLocked(key) ? sqlite3_column_int(select_, 0) : 0;
    finishFindLocked();
    return value;
}

std::string Settings::getString(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (const Value* kept = keptLocked(key)) {
        if (auto text = std::get_if<std::string>(kept))
            return *text;
        return std::to_string(std::get<long long>(*kept));
    }
    std::string value;
    if (findLocked(key)) {
        // Asking for the text first turns a number into its digits, and sqlite3_column_bytes then
        // counts those. An SQL NULL gives a null pointer and reads as "".
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        if (text)
            value.assign(text, static_cast<size_t>(sqlite3_column_bytes(select_, 0)));
    }
    finishFindLocked();
    return value;
}

std::vector<Settings::Entry> Settings::entries() {
    std::lock_guard lock(mutex_);
    std::map<std::string, Value, std::less<>> all;
    sqlite3_stmt* rows = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, kAll, -1, &rows, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            auto key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
            // SQLite allows NULL in a TEXT PRIMARY KEY; such a row has no name to list.
            if (!key)
                continue;
            const std::string name(key, static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
            switch (sqlite3_column_type(rows, 1)) {
            case SQLITE_INTEGER:
                all[name] = static_cast<long long>(sqlite3_column_int64(rows, 1));
                break;
            // A NULL value is left out of the list, though the getters read it as false, 0 or "".
            case SQLITE_NULL:
                break;
            // Reals and blobs land here too and are listed as text.
            default: {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
                all[name] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(rows, 1)));
            }
            }
        }
    }
    sqlite3_finalize(rows);
    // What the file could not keep is what the game reads back.
    for (const auto& [key, value] : kept_)
        all.insert_or_assign(key, value);
    std::vector<Entry> out;
    out.reserve(all.size());
    // The map has put the keys in order. They are const there and so copied, while the values can
    // be moved.
    for (auto& [key, value] : all)
        out.push_back({key, std::move(value)});
    return out;
}

// The value is given twice: bound for the file, and passed on as the copy to keep if the write
// fails.
void Settings::setBool(const std::string& key, bool value) {
    std::lock_guard lock(mutex_);
    if (beginStoreLocked(key))
        sqlite3_bind_int(upsert_, 2, value ? 1 : 0);
    finishStoreLocked(key, value ? 1LL : 0LL);
}

void Settings::setInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    if (beginStoreLocked(key))
        sqlite3_bind_int(upsert_, 2, value);
    finishStoreLocked(key, static_cast<long long>(value));
}

void Settings::setString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    // SQLITE_STATIC makes no copy; value outlives the binding, which finishStoreLocked clears.
    if (beginStoreLocked(key))
        sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    finishStoreLocked(key, value);
}

} // namespace engine
