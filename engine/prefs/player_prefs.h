#pragma once
// Player preferences: 32-bit int, float and text values by string key, kept in one SQLite file.
//
// Reads come from an in-memory map and never touch the file. Writes are visible at once and queue as pending;
// CommitFrame() writes every pending change in one transaction, so after a crash the file holds whole frames
// only. An idle frame (nothing pending) runs no SQL.
//
// Durability: WAL journal with synchronous=NORMAL. A commit has then been handed to the operating system when
// CommitFrame() returns, so a killed process (even SIGKILL) loses nothing committed; only a power cut or an OS
// crash can drop the last frames (never corrupting the file). FULL would add an fsync to every frame, which
// costs milliseconds and flash wear on phones at 60 frames a second. Save() closes that gap on demand: it
// commits and checkpoints the WAL, which syncs it to the device. A new store becomes a WAL store without syncs
// (it holds nothing yet), so a power cut before its first Save() may leave a file that is set aside as not a
// store; it held only that first session.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

struct PlayerPrefsSettings {
    // Full path of the store file (the program uses <data-dir>/prefs.sqlite). Its folder must exist.
    std::string path;
    // Keys the map and the pending list reserve room for at open; more only cost a rehash.
    size_t expectedKeys = 1024;
};

class PlayerPrefs {
public:
    // Opens the store, creating the file when absent. A file that is not a preferences store (an SQLite file
    // that is not ours, damaged pages, any other bytes, even a single one) is renamed to
    // <path>.corrupt-YYYYMMDD-HHMMSS (with its -wal and -shm files), one error naming it is logged and a fresh
    // store starts. A good store that cannot be written (a read-only file or folder) is read as far as it can be
    // and left as it is; one that cannot be read at all (permissions) is left as it is too. In both cases, and
    // when no file can be opened at all, the store works in memory (IsOpen() is false).
    // `log` must outlive the store.
    PlayerPrefs(const PlayerPrefsSettings& settings, Log& log);
    ~PlayerPrefs(); // Close()
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

    // A typed read of an absent key, or of a key holding another type, returns the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    // A key holds one type: setting another type replaces the entry.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    // Wipes every entry (committed with the frame like any other change).
    void DeleteAll();

    // Writes all pending changes in one transaction; true when nothing is left pending. On failure (disk full,
    // read-only file, lock held elsewhere) the changes stay pending for the next call and one error is logged
    // per run of failures.
    bool CommitFrame();
    // CommitFrame(), then syncs everything committed so far to the device.
    bool Save();
    // Save(), then closes the file; later writes stay in memory only. Safe to call twice.
    void Close();

    size_t PendingCount() const { return dirty_.size() + (wipePending_ ? 1 : 0); }

    // Why a file could not be used: a passing cause (a lock, memory), a file that cannot be written or read
    // (permissions, a read-only folder), or a file that is not a preferences store.
    enum class Fault { Transient, Inaccessible, Corrupt };

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    };
    // monostate: deleted, kept in the map until the deletion is committed.
    using Value = std::variant<std::monostate, int32_t, float, std::string>;
    struct Entry {
        Value value;
        bool dirty = false;
    };
    using Map = std::unordered_map<std::string, Entry, Hash, Equal>;

    const Value* Find(std::string_view key) const;
    Entry& Touch(std::string_view key);
    bool OpenFile(bool mayMoveAside);
    std::string Setup(Fault& cause);
    std::string CheckStore(Fault& cause, bool& empty);
    std::string SetJournal(bool empty, Fault& cause);
    std::string PrepareStatements(Fault& cause);
    std::string Failure(int rc, Fault& cause) const; // the open file's error message; `cause` from `rc`
    std::string LoadRows(Fault& cause);
    bool LoadReadOnly(std::string& fault);
    bool Exec(sqlite3_stmt* stmt);
    bool WritePending();
    void CloseFile();

    std::string path_;
    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteOne_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* checkpoint_ = nullptr;

    Map entries_;
    std::vector<Map::value_type*> dirty_; // node pointers stay valid across rehashing
    bool wipePending_ = false;
    bool unsynced_ = false; // committed since the last Save()
    bool failing_ = false;  // the last commit failed; its error has been logged
};

} // namespace engine
