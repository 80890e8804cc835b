#include "engine/prefs/player_prefs.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

// Sections: file layout, opening and recovery, reads and writes, committing.

namespace engine {

namespace {

// File layout. `type` says which of the three value kinds a row holds; `value` has no declared type, so SQLite
// keeps integers, reals and texts exactly as bound. user_version marks the file as ours.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;";
enum RowType : int { kRowInt = 0, kRowFloat = 1, kRowText = 2 };

// A frame never waits on a lock held elsewhere: it fails, keeps its changes pending and retries next frame.
// Opening may wait a little for another process to let go.
constexpr int kOpenBusyTimeoutMs = 1000;

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames the store and its companion files to <path>.corrupt-<time>[-N]<suffix>; returns the new main name, or
// "" when the main file could not be renamed.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = path + ".corrupt-" + TimeStamp();
    std::string aside = base;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code companion;
        if (fs::exists(path + suffix, companion)) fs::rename(path + suffix, aside + suffix, companion);
    }
    return aside;
}

// Runs a statement that answers one row; its first column lands in `text` and `number`. SQLITE_OK when it did.
int QuerySingle(sqlite3* db, const char* sql, std::string& text, int64_t& number) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            text = t ? reinterpret_cast<const char*>(t) : "";
            number = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// SQLite's result code as the cause of a store that cannot be used.
PlayerPrefs::Fault Cause(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM: return PlayerPrefs::Fault::Transient;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return PlayerPrefs::Fault::Corrupt;
    default: return PlayerPrefs::Fault::Inaccessible;
    }
}

enum class FileCheck { Fine, Unreadable, NotAStore };

// Looks at the first bytes of an existing file: an empty file is a store yet to be written, anything else must
// open with SQLite's header.
FileCheck CheckHeader(const std::string& path, std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = std::strerror(errno);
        return FileCheck::Unreadable;
    }
    char head[16] = {};
    const size_t n = std::fread(head, 1, sizeof head, file);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        why = std::strerror(error);
        return FileCheck::Unreadable;
    }
    if (n == 0) return FileCheck::Fine;
    if (n < sizeof head) {
        why = "not an SQLite file (" + std::to_string(n) + " bytes)";
        return FileCheck::NotAStore;
    }
    if (std::memcmp(head, "SQLite format 3", sizeof head) != 0) {
        why = "not an SQLite file";
        return FileCheck::NotAStore;
    }
    return FileCheck::Fine;
}

// `path` as the path part of an SQLite file: URI.
std::string UriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Opening and recovery

PlayerPrefs::PlayerPrefs(const PlayerPrefsSettings& settings, Log& log) : path_(settings.path), log_(log) {
    entries_.reserve(settings.expectedKeys);
    dirty_.reserve(settings.expectedKeys);
    OpenFile(true);
}

PlayerPrefs::~PlayerPrefs() { Close(); }

bool PlayerPrefs::OpenFile(bool mayMoveAside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool existed = fs::exists(path_, ec);
    const bool regular = fs::is_regular_file(path_, ec);

    Fault cause = Fault::Inaccessible;
    std::string fault;
    if (existed && regular) {
        switch (CheckHeader(path_, fault)) {
        case FileCheck::Unreadable:
            log_.Error("prefs: cannot read the preferences store '" + path_ + "' (" + fault +
                       "); it is left as it is and preferences are kept in memory only for this run");
            return false;
        case FileCheck::NotAStore: cause = Fault::Corrupt; break;
        case FileCheck::Fine: break;
        }
    }
    if (fault.empty()) {
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            fault = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            cause = Cause(rc);
        } else {
            fault = Setup(cause);
        }
    }
    if (fault.empty()) return true;

    CloseFile();
    entries_.clear();
    if (existed && regular && cause != Fault::Corrupt) {
        // A good store we may not write: start from what it holds.
        std::string readFault;
        if (LoadReadOnly(readFault)) {
            log_.Error("prefs: cannot write to the preferences store '" + path_ + "' (" + fault + "); read its " +
                       std::to_string(entries_.size()) +
                       " stored values, changes are kept in memory only for this run and the file is left as it is");
        } else {
            log_.Error("prefs: cannot open the preferences store '" + path_ + "' (" + fault + "; reading: " +
                       readFault + "); it is left as it is and preferences are kept in memory only for this run");
        }
        return false;
    }
    if (!existed || !regular || !mayMoveAside) {
        log_.Error("prefs: cannot open the preferences store '" + path_ + "' (" + fault +
                   "); preferences are kept in memory only for this run");
        return false;
    }
    std::string aside = MoveAside(path_);
    if (aside.empty()) {
        log_.Error("prefs: '" + path_ + "' is not a usable preferences store (" + fault +
                   ") and could not be moved aside; preferences are kept in memory only for this run");
        return false;
    }
    log_.Error("prefs: '" + path_ + "' is not a usable preferences store (" + fault + "); moved it to '" + aside +
               "' and started a fresh store");
    return OpenFile(false);
}

// Reads the store without writing anything: first as SQLite would for another reader, then, when that needs
// files it cannot make (a read-only folder), as a file that nothing changes (without a write-ahead log left
// behind, which then cannot be read).
bool PlayerPrefs::LoadReadOnly(std::string& fault) {
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        const std::string uri = "file:" + UriPath(path_) + mode;
        const int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Fault cause = Fault::Inaccessible;
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            fault = LoadRows(cause);
        } else {
            fault = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        }
        CloseFile();
        if (fault.empty()) return true;
        entries_.clear();
    }
    return false;
}

// Checks the opened file, creates or loads the table and prepares the statements. Returns why the file is not a
// usable store, or "" when it is, with the kind of cause in `cause`.
std::string PlayerPrefs::Setup(Fault& cause) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        cause = Fault::Inaccessible;
        return "the file is read-only";
    }
    bool empty = false;
    if (std::string fault = CheckStore(cause, empty); !fault.empty()) return fault;
    if (std::string fault = SetJournal(empty, cause); !fault.empty()) return fault;
    if (empty) {
        if (const int rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return Failure(rc, cause);
    }
    if (std::string malformed = LoadRows(cause); !malformed.empty()) return malformed;
    if (std::string fault = PrepareStatements(cause); !fault.empty()) return fault;
    sqlite3_busy_timeout(db_, 0);
    return {};
}

std::string PlayerPrefs::Failure(int rc, Fault& cause) const {
    cause = Cause(rc);
    return sqlite3_errmsg(db_);
}

// Decides whether the file is ours (sound, and empty or of our schema) before anything in it changes, so a file
// moved aside stays as found. `empty` tells whether the file holds no table yet.
std::string PlayerPrefs::CheckStore(Fault& cause, bool& empty) {
    std::string text;
    int64_t number = 0;
    int rc = QuerySingle(db_, "PRAGMA quick_check", text, number);
    if (rc != SQLITE_OK) return Failure(rc, cause);
    if (text != "ok") {
        for (char& c : text)
            if (c == '\n') c = ' ';
        cause = Fault::Corrupt;
        return "integrity check failed: " + text;
    }
    if ((rc = QuerySingle(db_, "SELECT count(*) FROM sqlite_master", text, number)) != SQLITE_OK)
        return Failure(rc, cause);
    empty = number == 0;
    if (empty) return {};
    if ((rc = QuerySingle(db_, "PRAGMA user_version", text, number)) != SQLITE_OK) return Failure(rc, cause);
    if (number != kSchemaVersion) {
        cause = Fault::Corrupt;
        return "unknown schema version " + std::to_string(number);
    }
    return {};
}

// The write-ahead log journal with normal syncs. An empty store has nothing to lose: turning it into a
// write-ahead log store needs no syncs of its own, the first Save() syncs what it wrote.
std::string PlayerPrefs::SetJournal(bool empty, Fault& cause) {
    int rc = SQLITE_OK;
    if (empty && (rc = sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return Failure(rc, cause);
    std::string text;
    int64_t number = 0;
    if ((rc = QuerySingle(db_, "PRAGMA journal_mode = WAL", text, number)) != SQLITE_OK) return Failure(rc, cause);
    if (text != "wal")
        log_.Warning("prefs: '" + path_ + "' cannot use a write-ahead log; using the '" + text + "' journal");
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return Failure(rc, cause);
    return {};
}

std::string PlayerPrefs::PrepareStatements(Fault& cause) {
    struct Statement {
        sqlite3_stmt** slot;
        const char* sql;
    };
    const Statement statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&deleteOne_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
        {&checkpoint_, "PRAGMA wal_checkpoint(PASSIVE)"},
    };
    for (const Statement& st : statements) {
        const int rc = sqlite3_prepare_v3(db_, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.slot, nullptr);
        if (rc != SQLITE_OK) return Failure(rc, cause);
    }
    return {};
}

// Reads every row into the map. Returns why that failed, or "".
std::string PlayerPrefs::LoadRows(Fault& cause) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        // A plain error here means no such table: an SQLite file that is not ours.
        cause = (rc & 0xff) == SQLITE_ERROR ? Fault::Corrupt : Cause(rc);
        return "not a preferences table: " + std::string(sqlite3_errmsg(db_));
    }
    std::string malformed;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const int keyType = sqlite3_column_type(select, 0);
        const int type = sqlite3_column_int(select, 1);
        const int valueType = sqlite3_column_type(select, 2);
        const void* keyBytes = sqlite3_column_blob(select, 0);
        std::string key = keyBytes ? std::string(static_cast<const char*>(keyBytes),
                                                 static_cast<size_t>(sqlite3_column_bytes(select, 0)))
                                   : std::string();
        Value value;
        const int64_t integer = sqlite3_column_int64(select, 2);
        if (type == kRowInt && valueType == SQLITE_INTEGER && integer >= std::numeric_limits<int32_t>::min() &&
            integer <= std::numeric_limits<int32_t>::max()) {
            value = static_cast<int32_t>(integer);
        } else if (type == kRowFloat && valueType == SQLITE_FLOAT) {
            value = static_cast<float>(sqlite3_column_double(select, 2));
        } else if (type == kRowFloat && valueType == SQLITE_NULL) {
            value = std::numeric_limits<float>::quiet_NaN(); // SQLite stores a bound NaN as NULL
        } else if (type == kRowText && valueType == SQLITE_TEXT) {
            value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                                static_cast<size_t>(sqlite3_column_bytes(select, 2)));
        }
        if (keyType != SQLITE_TEXT || std::holds_alternative<std::monostate>(value)) {
            malformed = "malformed entry '" + key + "'";
            break;
        }
        entries_.insert_or_assign(std::move(key), Entry{std::move(value), false});
    }
    if (malformed.empty() && rc != SQLITE_DONE) {
        cause = Cause(rc);
        malformed = sqlite3_errmsg(db_);
    } else if (!malformed.empty()) {
        cause = Fault::Corrupt;
    }
    sqlite3_finalize(select);
    return malformed;
}

void PlayerPrefs::CloseFile() {
    for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &deleteOne_, &deleteAll_, &checkpoint_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void PlayerPrefs::Close() {
    if (!db_) return;
    Save();
    CloseFile();
}

// ---------------------------------------------------------------------------------------------------------------
// Reads and writes

const PlayerPrefs::Value* PlayerPrefs::Find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
}

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) const {
    const Value* v = Find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) const {
    const Value* v = Find(key);
    return v && !std::holds_alternative<std::monostate>(*v);
}

PlayerPrefs::Entry& PlayerPrefs::Touch(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
    if (!it->second.dirty) {
        it->second.dirty = true;
        dirty_.push_back(&*it);
    }
    return it->second;
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Touch(key).value = value; }

void PlayerPrefs::SetFloat(std::string_view key, float value) { Touch(key).value = value; }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Value& slot = Touch(key).value;
    if (std::string* s = std::get_if<std::string>(&slot))
        s->assign(value);
    else
        slot.emplace<std::string>(value);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    // A key missing from the map is missing from the file too (or goes with a pending wipe).
    if (!HasKey(key)) return;
    Touch(key).value = std::monostate{};
}

void PlayerPrefs::DeleteAll() {
    entries_.clear();
    dirty_.clear();
    wipePending_ = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Committing

bool PlayerPrefs::Exec(sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

bool PlayerPrefs::WritePending() {
    bool ok = Exec(begin_);
    if (ok && wipePending_) ok = Exec(deleteAll_);
    for (size_t i = 0; ok && i < dirty_.size(); ++i) {
        const std::string& key = dirty_[i]->first;
        const Value& value = dirty_[i]->second.value;
        sqlite3_stmt* stmt = std::holds_alternative<std::monostate>(value) ? deleteOne_ : upsert_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int32_t* n = std::get_if<int32_t>(&value)) {
            sqlite3_bind_int(stmt, 2, kRowInt);
            sqlite3_bind_int(stmt, 3, *n);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(stmt, 2, kRowFloat);
            sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            sqlite3_bind_int(stmt, 2, kRowText);
            sqlite3_bind_text(stmt, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        }
        ok = Exec(stmt);
    }
    if (ok) ok = Exec(commit_);
    if (ok) return true;

    if (!failing_)
        log_.Error("prefs: cannot write to '" + path_ + "' (" + sqlite3_errmsg(db_) +
                   "); the changes are kept and retried every frame");
    failing_ = true;
    if (!sqlite3_get_autocommit(db_)) Exec(rollback_);
    return false;
}

bool PlayerPrefs::CommitFrame() {
    if (dirty_.empty() && !wipePending_) return true;
    if (!db_ || !WritePending()) return false;

    for (Map::value_type* node : dirty_) {
        node->second.dirty = false;
        if (!std::holds_alternative<std::monostate>(node->second.value)) continue;
        auto it = entries_.find(node->first);
        if (it != entries_.end()) entries_.erase(it);
    }
    dirty_.clear();
    wipePending_ = false;
    unsynced_ = true;
    if (failing_) {
        failing_ = false;
        log_.Info("prefs: writing to '" + path_ + "' works again");
    }
    return true;
}

bool PlayerPrefs::Save() {
    if (!CommitFrame() || !db_) return false;
    if (!unsynced_) return true;
    // In WAL mode with synchronous=NORMAL a checkpoint syncs the log before copying it into the database.
    if (!Exec(checkpoint_)) {
        log_.Error("prefs: cannot sync '" + path_ + "' to the device (" + sqlite3_errmsg(db_) + ")");
        return false;
    }
    unsynced_ = false;
    return true;
}

} // namespace engine
