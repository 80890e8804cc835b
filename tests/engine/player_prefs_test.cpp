/*
 * Tests PlayerPrefs, a typed key-value store kept in an SQLite file. Setters change memory at
 * once, and CommitFrame, Close or the destructor carries the pending changes to the file, so most
 * tests write, reopen the same path and read back. A second raw SQLite connection looks at the
 * file from outside and can lock it. Other tests put unusable files at the path, take away
 * permissions, or kill a writing child process. Together they pin down which failures replace the
 * file, which leave it untouched, and how many log entries each one makes.
 */
#include "engine/prefs/player_prefs.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (dir_ / "prefs.sqlite").string();
        log_.AddSink(&sink_);
    }

    // Each call builds a new store on path_ that logs to the shared sink. A bare Open() statement
    // destroys it again at once, which closes the file.
    std::unique_ptr<PlayerPrefs> Open() { return std::make_unique<PlayerPrefs>(engine::PlayerPrefsSettings{path_}, log_); }

    // Lists the files that were moved aside. SQLite's "-wal" and "-shm" companions are skipped, so
    // one damaged store counts as one file even if they moved with it.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                found.push_back(e.path());
        }
        return found;
    }

    void WriteFile(const std::string& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    test_support::TempDir dir_{"pellara-prefs"};
    std::string path_;
    engine::Log log_;
    engine::MemorySink sink_;
};

// A second connection, as another process would see the file.
class RawDb {
public:
    // Exec passes SQLite's result code on, so a caller can tell a refused lock from success.
    // Nothing here retries or waits.
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    // Returns -1 when there is no row to read, for instance when the table is missing: prepare
    // then leaves stmt null, step reports an error, and finalize accepts null.
    int64_t Count() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM prefs", -1, &stmt, nullptr);
        int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveCloseAndReopen) {
    // The length is given because the constructor from a plain literal would stop at the zero byte
    // and hold just "a".
    const std::string withNul("a\0b", 3);
    // Used as both key and value. Pasted into an SQL text, its quote would end the literal and the
    // rest would run as a statement; it comes back unchanged only if it is passed as data.
    const std::string injection = "x'); DROP TABLE prefs; --";
    {
        auto prefs = Open();
        ASSERT_TRUE(prefs->IsOpen());
        prefs->SetInt("LEVEL1", 42);
        prefs->SetInt("min", std::numeric_limits<int32_t>::min());
        prefs->SetInt("max", std::numeric_limits<int32_t>::max());
        prefs->SetFloat("volume", 0.1f);
        prefs->SetFloat("inf", std::numeric_limits<float>::infinity());
        // SQLite turns a NaN bound as a double into NULL, so a store that relies on a plain REAL
        // column would lose this value.
        prefs->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs->SetString("lang", "EN");
        prefs->SetString("empty", "");
        prefs->SetString("nul", withNul);
        prefs->SetString("unicode", "日本語 ✓");
        prefs->SetString(injection, injection);
        prefs->SetInt("", 7);
        prefs->Close();
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetInt("LEVEL1"), 42);
    EXPECT_EQ(prefs->GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs->GetInt("max"), std::numeric_limits<int32_t>::max());
    // An exact comparison is right here: a float widened to double and narrowed again is the same
    // float.
    EXPECT_EQ(prefs->GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs->GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(prefs->GetFloat("nan")));
    EXPECT_EQ(prefs->GetString("lang"), "EN");
    EXPECT_TRUE(prefs->HasKey("empty"));
    // The default differs from the stored value, so an empty string that was taken for a missing
    // key would show up.
    EXPECT_EQ(prefs->GetString("empty", "default"), "");
    EXPECT_EQ(prefs->GetString("nul"), withNul);
    EXPECT_EQ(prefs->GetString("unicode"), "日本語 ✓");
    EXPECT_EQ(prefs->GetString(injection), injection);
    EXPECT_EQ(prefs->GetInt(""), 7);
    EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypeAndOtherTypedReadsGetTheDefault) {
    {
        auto prefs = Open();
        prefs->SetInt("k", 5);
        // The later write replaces both value and type. Reading "k" as a number then gives the
        // caller's default, with no attempt to convert the text.
        prefs->SetString("k", "text");
        EXPECT_EQ(prefs->GetInt("k", -1), -1);
        EXPECT_EQ(prefs->GetFloat("k", 2.5f), 2.5f);
        EXPECT_EQ(prefs->GetString("k"), "text");
        // Neither Close nor CommitFrame follows, so the reads after the block also show that the
        // destructor writes what is pending. They show that the type is stored too: 1.0 must not
        // come back as an int.
        prefs->SetFloat("f", 1.0f);
        EXPECT_EQ(prefs->GetInt("f", 9), 9); // a float 1.0 is not an int 1
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetInt("k", -1), -1);
    EXPECT_EQ(prefs->GetString("k"), "text");
    EXPECT_EQ(prefs->GetInt("f", 9), 9);
    EXPECT_EQ(prefs->GetFloat("f"), 1.0f);
    EXPECT_EQ(prefs->GetString("absent", "dflt"), "dflt");
    EXPECT_FALSE(prefs->HasKey("absent"));
}

TEST_F(PlayerPrefsTest, AFrameIsCommittedInOneTransactionWithTheLastWriteWinning) {
    auto prefs = Open();
    // Opened after the store has created its table, so Count can query it.
    RawDb other(path_);
    prefs->SetInt("gone", 1);
    ASSERT_TRUE(prefs->CommitFrame());
    ASSERT_EQ(other.Count(), 1);

    for (int i = 0; i < 200; ++i) prefs->SetInt(std::string("k").append(std::to_string(i)), i);
    prefs->SetInt("x", 1);
    prefs->SetString("x", "two");
    prefs->DeleteKey("gone");
    // Set and deleted within one frame: the two cancel out and no row may remain.
    prefs->SetInt("brief", 1);
    prefs->DeleteKey("brief");
    EXPECT_FALSE(prefs->HasKey("gone"));
    EXPECT_EQ(prefs->GetInt("k7"), 7); // visible at once in memory
    EXPECT_EQ(other.Count(), 1);       // and nothing in the file before the frame ends

    ASSERT_TRUE(prefs->CommitFrame());
    EXPECT_EQ(prefs->PendingCount(), 0u);
    // One row from before, minus "gone", plus 200 numbered keys, plus "x" once despite its two
    // writes, and nothing for "brief": 1 - 1 + 200 + 1 = 201.
    EXPECT_EQ(other.Count(), 201);
    prefs->Close();

    auto reopened = Open();
    EXPECT_EQ(reopened->GetString("x"), "two");
    EXPECT_FALSE(reopened->HasKey("gone"));
    EXPECT_FALSE(reopened->HasKey("brief"));
    EXPECT_EQ(reopened->GetInt("k199"), 199);
}

TEST_F(PlayerPrefsTest, DeleteAllWipesCommittedAndPendingEntries) {
    {
        auto prefs = Open();
        prefs->SetInt("committed", 1);
        prefs->CommitFrame();
        prefs->SetInt("pending", 2);
        // The wipe has to cover the row already in the file and the value still waiting in memory.
        // It must also keep its place in the order: applied at commit after the later write, it
        // would take "after" with it.
        prefs->DeleteAll();
        EXPECT_FALSE(prefs->HasKey("committed"));
        EXPECT_FALSE(prefs->HasKey("pending"));
        prefs->SetInt("after", 3); // same frame, after the wipe
        prefs->CommitFrame();
    }
    auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("committed"));
    EXPECT_FALSE(prefs->HasKey("pending"));
    EXPECT_EQ(prefs->GetInt("after"), 3);
}

TEST_F(PlayerPrefsTest, FailingCommitLogsOnceAndKeepsChangesPending) {
    auto prefs = Open();
    RawDb other(path_);
    // While this transaction is open, SQLite refuses the store's writes as busy.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK); // another writer holds the file

    // A write, a wipe and a write again, so that the retry has to replay a wipe correctly and not
    // just a list of values.
    prefs->SetInt("score", 10);
    prefs->DeleteAll();
    prefs->SetInt("score", 11);
    EXPECT_FALSE(prefs->CommitFrame());
    EXPECT_FALSE(prefs->CommitFrame());
    // Two commits failed but one message is expected; logging each failure would add an entry per
    // frame for as long as the lock lasts.
    EXPECT_EQ(sink_.Count("cannot write to '" + path_ + "'"), 1u);
    EXPECT_EQ(prefs->GetInt("score"), 11);
    EXPECT_GT(prefs->PendingCount(), 0u);

    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    // No value is set again before this, so success depends on the failed commits having kept the
    // changes.
    EXPECT_TRUE(prefs->CommitFrame());
    EXPECT_TRUE(sink_.Contains("works again", engine::LogLevel::Info));
    EXPECT_EQ(other.Count(), 1);
    prefs->Close();
    EXPECT_EQ(Open()->GetInt("score"), 11);
}

TEST_F(PlayerPrefsTest, UnopenablePathKeepsPreferencesInMemory) {
    // SQLite creates a missing file but not a missing folder, so opening fails.
    path_ = (dir_ / "missing-folder" / "prefs.sqlite").string();
    auto prefs = Open();
    EXPECT_FALSE(prefs->IsOpen());
    EXPECT_EQ(sink_.Count(path_), 1u);
    prefs->SetInt("k", 1);
    EXPECT_EQ(prefs->GetInt("k"), 1);
    // Memory keeps working, but both calls report false so that a caller can tell nothing reached
    // the disk.
    EXPECT_FALSE(prefs->CommitFrame());
    EXPECT_FALSE(prefs->Save());
}

// Each case leaves a file at the store's path that is not a usable store.
struct CorruptCase {
    const char* name;
    void (*make)(const std::string& path);
};
// GoogleTest finds this by argument type and prints the case name in place of the struct's raw
// bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

// A fixed pattern, the same on every run. 7919 is odd, so the low byte takes all 256 values before
// repeating: 0, 239, 222 and so on. It starts with 0 and so lacks SQLite's header text.
void MakeGarbage(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 7919) & 0xff));
}

// A valid SQLite file without a prefs table: opening it succeeds, so the store has to look at the
// tables to notice.
void MakeForeignDatabase(const std::string& path) {
    RawDb db(path);
    db.Exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
}

void MakeDamagedStore(const std::string& path) {
    {
        // The inner block closes the store before its file is edited. The values alone take 3000 *
        // 40 = 120000 bytes, which puts the overwritten range well inside the file.
        engine::Log log;
        PlayerPrefs prefs(engine::PlayerPrefsSettings{path}, log);
        for (int i = 0; i < 3000; ++i) prefs.SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // Overwrites bytes 12288 to 16383. The header at the start stays intact, so the file still
    // looks like a database until the damaged part is read.
    file.seekp(3 * 4096);
    for (int i = 0; i < 4096; ++i) file.put(static_cast<char>(0xA5));
}

class PlayerPrefsCorruptTest : public PlayerPrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PlayerPrefsCorruptTest, BadFileIsMovedAsideWithOneErrorAndAFreshStoreStarts) {
    GetParam().make(path_);
    // Read before Open, which moves the file away.
    const std::string original = ReadFile(path_);
    {
        auto prefs = Open();
        ASSERT_TRUE(prefs->IsOpen());
        EXPECT_EQ(sink_.Entries().size(), 1u);
        EXPECT_TRUE(sink_.Contains("'" + path_ + "' is not a usable preferences store", engine::LogLevel::Error));
        // The damaged store did hold "key1", so this shows that the new store starts empty and
        // does not salvage entries.
        EXPECT_FALSE(prefs->HasKey("key1"));
        prefs->SetInt("fresh", 1);
    }
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a failure.
    EXPECT_TRUE(ReadFile(aside[0]) == original) << "the aside copy differs from the file found";
    EXPECT_TRUE(sink_.Contains(aside[0].string()));

    sink_.Clear();
    EXPECT_EQ(Open()->GetInt("fresh"), 1);
    EXPECT_TRUE(sink_.Entries().empty());
}

// SQLite takes an empty file for a new database, so one byte is the shortest file that is not one.
void MakeOneByte(const std::string& path) { std::ofstream(path, std::ios::binary) << 'x'; }

INSTANTIATE_TEST_SUITE_P(Cases, PlayerPrefsCorruptTest,
                         ::testing::Values(CorruptCase{"Garbage", MakeGarbage}, CorruptCase{"OneByte", MakeOneByte},
                                           CorruptCase{"ForeignDatabase", MakeForeignDatabase},
                                           CorruptCase{"DamagedPages", MakeDamagedStore}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlayerPrefsTest, EachCorruptFileKeepsItsOwnAsideCopy) {
    MakeGarbage(path_);
    Open();
    // Replaces the fresh store that the first Open left at the same path. The second move follows
    // at once, so names that depend on a coarse clock alone would collide and lose the first copy.
    WriteFile("second garbage file, not a database at all........................................");
    Open();
    EXPECT_EQ(AsideFiles().size(), 2u);
    EXPECT_EQ(sink_.Count("moved it to"), 2u);
}

// A child writes frames of values and reports each committed frame number on a pipe; the parent kills it with
// SIGKILL at some point, then checks that every reported frame is in the file and no frame is half there.
namespace {
constexpr int kSlots = 30;      // overwritten every frame, one third each of int, float and text
constexpr int kFreshKeys = 30;  // new keys per frame

// FreshKey(2, 5) is "f2.5"; the dot keeps frame 1, key 11 apart from frame 11, key 1.
std::string FreshKey(int frame, int i) {
    std::string key = "f";
    key.append(std::to_string(frame)).append(".").append(std::to_string(i));
    return key;
}

// Writes values that all follow from the frame number, so a reader can check them without a
// record. Frame 7 sets slot0 to 7, slot1 to 7.5, slot2 to "frame 7", and f7.0 to f7.29 to 700 to
// 729. "last" belongs to the same commit and tells which frame the file is at.
void WriteFrame(PlayerPrefs& prefs, int frame) {
    for (int s = 0; s < kSlots; ++s) {
        std::string key = "slot" + std::to_string(s);
        if (s % 3 == 0) prefs.SetInt(key, frame);
        if (s % 3 == 1) prefs.SetFloat(key, static_cast<float>(frame) + 0.5f);
        if (s % 3 == 2) prefs.SetString(key, "frame " + std::to_string(frame));
    }
    for (int i = 0; i < kFreshKeys; ++i) prefs.SetInt(FreshKey(frame, i), frame * 100 + i);
    prefs.SetInt("last", frame);
}

[[noreturn]] void RunWriter(const std::string& path, int firstFrame, int fd) {
    engine::Log log;
    PlayerPrefs prefs(engine::PlayerPrefsSettings{path}, log);
    for (int frame = firstFrame; frame < firstFrame + 1000000; ++frame) {
        WriteFrame(prefs, frame);
        // The number is sent after the commit, never before: a frame seen by the parent is then
        // known to be committed. _exit ends the child without running the test program's exit
        // handlers or destructors that it inherited.
        if (!prefs.CommitFrame()) _exit(3);
        if (write(fd, &frame, sizeof frame) != sizeof frame) _exit(4);
    }
    _exit(0);
}
} // namespace

TEST_F(PlayerPrefsTest, KilledWriterLosesNoCompletedFrame) {
    int nextFrame = 0;
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(path_, nextFrame, fds[1]);
        }
        // The parent must give up its own write end. Otherwise read would not see the end of the
        // pipe when the child stops early, and the test would hang.
        close(fds[1]);
        // 40, 63 and 86 frames, so the kills land at different points of the file's growth.
        const int killAfter = 40 + round * 23; // frames reported before the kill
        int reported = -1;
        int frame = 0;
        for (int seen = 0; seen < killAfter && read(fds[0], &frame, sizeof frame) == sizeof frame; ++seen)
            reported = frame;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        // A child that ended by itself, with code 3 for a failed commit or 4 for a failed pipe
        // write, was not stopped by a signal and fails here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited early with status " << status;
        ASSERT_GE(reported, nextFrame);

        // Opened after waitpid, when the child's locks are gone, and destroyed at the end of the
        // round, so the next fork does not inherit an open SQLite connection.
        auto prefs = Open();
        const int last = prefs->GetInt("last", -1);
        // The file may be ahead of the reports: the child runs on until the signal lands, and it
        // commits before it reports.
        ASSERT_GE(last, reported);
        // Starts at frame 0 and not at this round's first frame, so frames from earlier rounds are
        // checked to have survived the later kills.
        for (int f = 0; f <= last; ++f)
            for (int i = 0; i < kFreshKeys; ++i) ASSERT_EQ(prefs->GetInt(FreshKey(f, i), -1), f * 100 + i) << FreshKey(f, i);
        for (int s = 0; s < kSlots; s += 3) {
            EXPECT_EQ(prefs->GetInt("slot" + std::to_string(s)), last);
            EXPECT_EQ(prefs->GetFloat("slot" + std::to_string(s + 1)), static_cast<float>(last) + 0.5f);
            EXPECT_EQ(prefs->GetString("slot" + std::to_string(s + 2)), "frame " + std::to_string(last));
        }
        // No key of the following frame may exist, since a frame cut off in the middle must vanish
        // as a whole.
        for (int i = 0; i < kFreshKeys; ++i) EXPECT_FALSE(prefs->HasKey(FreshKey(last + 1, i)));
        EXPECT_TRUE(sink_.Entries().empty());
        // The next writer goes on after the last stored frame, so its new keys do not overwrite
        // older ones.
        nextFrame = last + 1;
    }
}

namespace {
// Runs `check` in a child process as a user without the test's rights (root reads and writes any file, so
// permissions only show for another user); true when it returned true.
template <class Check> bool AsAnotherUser(Check check) {
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it. A child that is not root keeps its user, for whom permissions count already.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // The exit code is the only result that gets back. GoogleTest failures recorded in the
        // child's memory would be lost, so the check returns one combined bool.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Leaves a closed store with one value. Its private log has no sink, so the fixture's sink stays
// empty for the test.
void StoreLevel(const std::string& path, int level) {
    engine::Log log;
    PlayerPrefs prefs(engine::PlayerPrefsSettings{path}, log);
    prefs.SetInt("LEVEL1", level);
    prefs.Close();
}
} // namespace

TEST_F(PlayerPrefsTest, AGoodStoreThatCannotBeReadIsLeftAsItIs) {
    StoreLevel(path_, 7);
    const std::string original = ReadFile(path_);
    // The folder stays open to everyone, so the other user would be able to rename the file. That
    // it stays in place is then the store's decision and not the system's.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(path_, fs::perms::none);
    EXPECT_TRUE(AsAnotherUser([&] {
        engine::Log log;
        engine::MemorySink sink;
        log.AddSink(&sink);
        PlayerPrefs prefs(engine::PlayerPrefsSettings{path_}, log);
        // The write and Close run on a store that did not open. The value must still be readable
        // afterwards, which shows that Close does not drop what memory holds.
        prefs.SetInt("LEVEL1", 8);
        prefs.Close();
        return !prefs.IsOpen() && prefs.GetInt("LEVEL1") == 8 && sink.Count("cannot read the preferences store") == 1 &&
               !sink.Contains("moved it");
    }));
    // Access is restored before the parent reads the file, as the parent may not be root.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(AsideFiles().empty()) << "a store that cannot be read is not corrupt";
    EXPECT_TRUE(ReadFile(path_) == original);
    EXPECT_EQ(Open()->GetInt("LEVEL1"), 7) << "the progress is still there";
}

TEST_F(PlayerPrefsTest, AReadOnlyDataFolderStartsFromTheStoredProgressInMemory) {
    StoreLevel(path_, 7);
    const std::string original = ReadFile(path_);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without write permission on the folder, SQLite cannot create its journal files, so reading
    // the stored values is all that is left.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(AsAnotherUser([&] {
        engine::Log log;
        engine::MemorySink sink;
        log.AddSink(&sink);
        PlayerPrefs prefs(engine::PlayerPrefsSettings{path_}, log);
        // Read before the write below, so the 7 can only come from the file.
        const bool read = prefs.GetInt("LEVEL1") == 7;
        prefs.SetInt("LEVEL1", 8);
        // The result is ignored because no write can succeed; what counts is that the new value
        // stays in memory.
        prefs.CommitFrame();
        return read && !prefs.IsOpen() && prefs.GetInt("LEVEL1") == 8 &&
               sink.Contains("read its 1 stored values, changes are kept in memory only", engine::LogLevel::Error);
    }));
    // Write permission on the folder is needed again to delete its contents during cleanup.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(ReadFile(path_) == original) << "the file is left as it is";
}
