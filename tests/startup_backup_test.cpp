/*
 * Runs the startup backup against real temporary data directories and checks the folder contents,
 * the bytes of the copies and the report text. A Home pairs one such directory with the stream
 * that collects reports: a test fills it with a database and earlier backup entries, calls start
 * with a chosen time, then compares what names_in, records_in or read_bytes find with what it
 * expects. The time is passed in, so the names of the copies are known beforehand. Sqlite is a
 * separate handle on the same files, used to prepare sources and to judge copies. The last test
 * also needs child processes, for the ids of a running and an ended process.
 */
#include "startup_backup.hpp"
#include "path_text.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "identity.hpp"
#include "os_error.hpp"
#include "file_bytes.hpp"
#include "ordinary_user.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tessary::testing::TempDir;
using Clock = std::chrono::system_clock;
using tessary::testing::read_bytes;
using tessary::testing::write_bytes;
using Names = std::set<std::string>;

// Ten digits, and the offsets used here are too small to change that, so byte order and time order
// of the names agree: tarnwick-1700000009.db sorts before tarnwick-1700000010.db.
constexpr std::int64_t kBase = 1'700'000'000;
constexpr const char* kPrefix = "startup backup skipped: ";

Clock::time_point at_seconds(std::int64_t seconds) { return Clock::time_point{std::chrono::seconds{seconds}}; }

std::string copy_name(std::int64_t seconds) { return "tarnwick-" + std::to_string(seconds) + ".db"; }

// The n-th start after kBase, all with ten-digit names.
std::string dated(std::int64_t n) { return copy_name(kBase + n); }

// Both ends are included: dated_range(3, 12) gives ten names, and a first above last gives none.
std::vector<std::string> dated_range(std::int64_t first, std::int64_t last) {
    std::vector<std::string> names;
    for (std::int64_t n = first; n <= last; ++n) names.push_back(dated(n));
    return names;
}

// Every entry of a folder, so stray scratch files show up in comparisons.
Names names_in(const fs::path& folder) {
    Names names;
    // The iterator does not descend into subfolders and promises no order; the set sorts the names
    // so they compare directly. A folder that does not exist makes the iterator throw, which fails
    // the calling test.
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(tessary::storage::path_text(entry.path().filename()));
    return names;
}

Names names_of(std::vector<std::string> names) { return {names.begin(), names.end()}; }

// Owns one connection. Errors become std::runtime_error, so a broken setup ends the test instead
// of feeding it wrong data.
class Sqlite {
public:
    Sqlite(const std::string& file, int flags) {
        const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = sqlite3_errstr(rc);
            // SQLite usually hands back a handle even when opening fails, and the destructor does
            // not run for an object whose constructor throws, so it is closed here. The message
            // comes from the code alone and needs no handle.
            sqlite3_close_v2(db_);
            throw std::runtime_error("open " + file + ": " + message);
        }
    }
    // A copy is read through "immutable" so it is judged on its own bytes,
    // without any log beside it and without creating files next to it.
    static Sqlite read_only_snapshot(const fs::path& path) {
        // SQLITE_OPEN_URI is what gives "file:" and "?immutable=1" their meaning; without it the
        // whole text could be taken as a plain file name.
        return Sqlite("file:" + tessary::storage::path_text(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    static Sqlite writer(const fs::path& path) {
        return Sqlite(tessary::storage::path_text(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }
    // The moved-from object keeps a null handle, which sqlite3_close_v2 ignores, so the connection
    // is closed once. Declaring this constructor also rules out copies.
    Sqlite(Sqlite&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    ~Sqlite() { sqlite3_close_v2(db_); }

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The text belongs to SQLite's allocator, so it is copied first, then freed, and only
            // then is the exception thrown.
            const std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }

    // Gives the first column of each row as text, in the order the query yields them; further
    // columns are ignored and a NULL becomes the word NULL.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        // Captures nothing, so that it converts to the plain function pointer SQLite expects; the
        // vector travels through the void pointer instead. Returning anything but 0 would abort
        // the query.
        auto collect = [](void* out, int, char** row, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(row[0] != nullptr ? row[0] : "NULL");
            return 0;
        };
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), collect, &values, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
        return values;
    }

    // Leaves the log as an unclean exit would: committed but not folded in.
    void close_without_checkpoint() {
        // The argument list is variadic, so the null pointer needs an explicit type. The ASSERT
        // macros return from the function on failure, which is why it must be void.
        ASSERT_EQ(sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr)),
                  SQLITE_OK);
        // Unlike sqlite3_close_v2, this refuses with SQLITE_BUSY while statements are unfinished,
        // so OK means the connection is really gone. The handle is then cleared, or the destructor
        // would close it a second time.
        ASSERT_EQ(sqlite3_close(db_), SQLITE_OK);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

std::vector<std::string> records_in(const fs::path& path) {
    return Sqlite::read_only_snapshot(path).column("SELECT title FROM records ORDER BY id");
}

std::string integrity_of(const fs::path& path) {
    // A sound database yields the single row "ok". Several rows mean several problems, and then
    // the result gives just their number.
    const auto result = Sqlite::read_only_snapshot(path).column("PRAGMA integrity_check");
    return result.size() == 1 ? result.front() : "unexpected: " + std::to_string(result.size()) + " rows";
}

// One data directory with its database, backups and report stream.
struct Home {
    fs::path database() const { return dir / std::string(tessary::host::DataFolder::kDatabaseFile); }
    fs::path backups() const { return dir / "backups"; }

    void start(std::int64_t seconds) { start_at(at_seconds(seconds)); }
    // Reports of several starts pile up in the same stream, so one check for an empty report at
    // the end of a test covers all of them.
    void start_at(Clock::time_point now) { tessary::host::run_startup_backup(dir.path(), now, report); }

    void create_database(const std::vector<std::string>& titles) {
        // The connection closes when this method returns, so a following start finds no writer
        // left open by the setup.
        Sqlite db = Sqlite::writer(database());
        db.exec("CREATE TABLE records (id INTEGER PRIMARY KEY, title TEXT NOT NULL)");
        for (const auto& title : titles) add_record(db, title);
    }
    static void add_record(Sqlite& db, const std::string& title) {
        // The title is pasted into the SQL text, so it must not contain a single quote.
        db.exec("INSERT INTO records (title) VALUES ('" + title + "')");
    }

    // Earlier backup entries; a trailing '/' makes a folder that cannot be removed.
    void place_entries(const std::vector<std::string>& entries) const {
        fs::create_directories(backups());
        for (const auto& entry : entries) {
            if (entry.ends_with('/')) {
                // "tarnwick-1.db/" becomes a folder named tarnwick-1.db. The file put inside makes
                // a plain, non-recursive remove fail.
                const fs::path folder = backups() / entry.substr(0, entry.size() - 1);
                fs::create_directory(folder);
                write_bytes(folder / "inside", "keeps the folder non-empty");
            } else {
                write_bytes(backups() / entry, earlier_content(entry));
            }
        }
    }
    // The content follows from the name, so a test can later tell an untouched entry from a
    // rewritten one without having saved its bytes.
    static std::string earlier_content(const std::string& entry) { return "earlier content of " + entry; }

    TempDir dir;
    std::ostringstream report;
};

// Joins two lists in order and keeps duplicates. A braced list cannot be an operand of +, so
// callers spell out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StartupBackup, StaysSilentWhenThereIsNothingToCopy) {
    struct Case {
        const char* what;
        // Receives the fresh temporary root, may put something into it, and returns the directory
        // to hand to the backup.
        std::function<std::optional<fs::path>(const fs::path&)> directory;
    };
    const Case cases[] = {
        {"data directory unknown", [](const fs::path&) { return std::optional<fs::path>{}; }},
        {"first start: no database yet", [](const fs::path& root) { return std::optional<fs::path>{root}; }},
        {"data directory missing", [](const fs::path& root) { return std::optional<fs::path>{root / "absent"}; }},
        {"database link pointing nowhere",
         [](const fs::path& root) {
             // Where the system or the user cannot make links (Wine, Windows
             // without developer mode) the case is the same as no database.
             std::error_code no_links;
             // The error_code overload keeps a refused link from throwing. The target gone.db is
             // not created, so the link dangles.
             fs::create_symlink(root / "gone.db", root / "tarnwick.db", no_links);
             return std::optional<fs::path>{root};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const auto directory = c.directory(root.path());
        // Taken after the case has prepared the root, so a dangling link counts as already there
        // and only changes made by the start show up.
        const Names before = names_in(root.path());
        std::ostringstream report;
        tessary::host::run_startup_backup(directory, at_seconds(kBase), report);
        EXPECT_EQ(report.str(), "");
        EXPECT_EQ(names_in(root.path()), before);  // in particular, no backups folder
    }
}

TEST(StartupBackup, NamesTheCopyAfterWholeSecondsSince1970) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Case {
        const char* what;
        Clock::duration since_epoch;
        const char* name;
    };
    // 1700000000.999 seconds still gives 1700000000, so nothing is rounded up. One day before 1970
    // would be -86400, but the name stops at 0, and -1 ms gives 0 as well.
    const Case cases[] = {
        {"a recent start", seconds{kBase}, "tarnwick-1700000000.db"},
        {"fractions are cut off", seconds{kBase} + milliseconds{999}, "tarnwick-1700000000.db"},
        {"no leading zeros", seconds{90}, "tarnwick-90.db"},
        {"clock before 1970", -seconds{86'400}, "tarnwick-0.db"},
        {"clock just before 1970", -milliseconds{1}, "tarnwick-0.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        // A table without rows is enough for a copy to be made. Each case has its own Home, so
        // exactly one name can be expected.
        home.create_database({});
        home.start_at(Clock::time_point{c.since_epoch});
        EXPECT_EQ(home.report.str(), "");
        EXPECT_EQ(names_in(home.backups()), Names{c.name});
    }
}

TEST(StartupBackup, CopyHoldsTheDatabaseAndLeavesTheSourceAlone) {
    Home home;
    home.create_database({"first audit", "second audit"});
    const std::string source_bytes = read_bytes(home.database());

    home.start(kBase);

    EXPECT_EQ(home.report.str(), "");
    EXPECT_EQ(names_in(home.dir.path()), (Names{"tarnwick.db", "backups"}));
    // A fatal check, because the lines below open this very file and would only add confusing
    // errors if it were missing.
    ASSERT_EQ(names_in(home.backups()), Names{dated(0)});
    const fs::path copy = home.backups() / dated(0);
    EXPECT_EQ(records_in(copy), (std::vector<std::string>{"first audit", "second audit"}));
    EXPECT_EQ(integrity_of(copy), "ok");
    EXPECT_EQ(read_bytes(home.database()), source_bytes);
}

TEST(StartupBackup, CopyIncludesCommittedChangesStillInTheLog) {
    struct Case {
        const char* what;
        bool writer_stays_open;
    };
    const Case cases[] = {
        {"another instance still has the database open", true},
        {"the last instance exited without folding the log", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        // Held in an optional so that the second case can drop the connection before the start,
        // while the first keeps it open until the end of the loop body.
        std::optional<Sqlite> writer(std::in_place, tessary::storage::path_text(home.database()),
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        writer->exec("PRAGMA journal_mode = WAL");
        writer->exec("CREATE TABLE records (id INTEGER PRIMARY KEY, title TEXT NOT NULL)");
        writer->exec("INSERT INTO records (title) VALUES ('folded in')");
        // Moves the table and the first row into the database file and cuts the log to zero
        // length. From here on the log holds just what is committed later.
        writer->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        // Turns off automatic checkpoints, so the next insert stays in the log even though it is
        // committed.
        writer->exec("PRAGMA wal_autocheckpoint = 0");
        writer->exec("INSERT INTO records (title) VALUES ('only in the log')");
        if (!c.writer_stays_open) {
            writer->close_without_checkpoint();
            writer.reset();
        }

        // The database file alone, as a plain copy would take it, lacks the change.
        const fs::path log = home.dir / "tarnwick.db-wal";
        // Both files are read before the start, so the comparisons at the end can show that it
        // changed neither the database nor its log.
        const std::string main_bytes = read_bytes(home.database());
        const std::string log_bytes = read_bytes(log);
        write_bytes(home.dir / "plain-copy", main_bytes);
        // Proves the setup: the main file alone holds one row. Without this check the test could
        // pass for a backup that ignores the log.
        ASSERT_EQ(records_in(home.dir / "plain-copy"), std::vector<std::string>{"folded in"});

        home.start(kBase);

        EXPECT_EQ(home.report.str(), "");
        ASSERT_EQ(names_in(home.backups()), Names{dated(0)});
        const fs::path copy = home.backups() / dated(0);
        EXPECT_EQ(records_in(copy), (std::vector<std::string>{"folded in", "only in the log"}));
        EXPECT_EQ(integrity_of(copy), "ok");
        // The log is left for the program to fold; nothing is written back.
        EXPECT_EQ(read_bytes(home.database()), main_bytes);
        EXPECT_EQ(read_bytes(log), log_bytes);
    }
}

TEST(StartupBackup, SecondStartInTheSameSecondReplacesTheCopy) {
    Home home;
    home.create_database({"before"});
    home.start(kBase);
    {
        // The inner block closes this connection before the second start, so the new row is
        // committed with no writer left open.
        Sqlite db = Sqlite::writer(home.database());
        Home::add_record(db, "after");
    }
    // The same second gives the same name, so the copy from the first start is in the way. The new
    // one has to replace it, not fail or appear beside it.
    home.start(kBase);

    EXPECT_EQ(home.report.str(), "");
    ASSERT_EQ(names_in(home.backups()), Names{dated(0)});
    EXPECT_EQ(records_in(home.backups() / dated(0)), (std::vector<std::string>{"before", "after"}));
}

TEST(StartupBackup, DamagedDatabaseIsKeptByteForByte) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The lengths are given because a string built from a bare literal stops at its first zero
    // byte. The second content is 16 + 4080 = 4096 bytes with a valid opening text and nothing
    // usable behind it.
    const Case cases[] = {
        {"not a database at all", std::string("\x00\x01 garbage \xFF\xFE", 14) + std::string(5000, '\x5A')},
        {"database header over garbage", std::string("SQLite format 3\0", 16) + std::string(4080, '\xEE')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        write_bytes(home.database(), c.bytes);

        home.start(kBase);

        EXPECT_EQ(home.report.str(), "");
        ASSERT_EQ(names_in(home.backups()), Names{dated(0)});
        // A copy made by reading the content through SQLite could not succeed here, so equal bytes
        // show that the file is still kept as it is, and without a report.
        EXPECT_EQ(read_bytes(home.backups() / dated(0)), c.bytes);
        EXPECT_EQ(read_bytes(home.database()), c.bytes);
    }
}

TEST(StartupBackup, KeepsTheTenCopiesThatSortLastByName) {
    struct Case {
        const char* what;
        // Names given to place_entries, with its trailing slash rule; left uses the bare names
        // that names_in returns.
        std::vector<std::string> existing;
        std::vector<std::int64_t> starts;  // offsets from kBase
        std::vector<std::string> left;
    };
#ifdef _WIN32
    // Windows keeps names as UTF-16 and compares them without case: a name that
    // is not text, or one that differs from another only in case, cannot be there.
    const std::vector<std::string> foreign = {"notes.txt", "tarnwick.db.bak", "Tarnwick-1.db", "tarnwick-1.db-wal"};
#else
    const std::vector<std::string> foreign = {"notes.txt",         "tarnwick.db.bak", "Tarnwick-1.db", "tarnwick-1.DB",
                                              "tarnwick-1.db-wal", "tarnwick-\xFF.db"};  // the last is not text
#endif
    // Ten counted names stay, chosen by byte order. With tarnwick-old.db, twelve starts make
    // thirteen names; 'o' sorts after any digit, so it stays with the last nine dated ones, 3 to
    // 11. In the nine-digit case '9' sorts after '1', so of eleven names dated(0) goes.
    // tarnwick-1.db sorts before the dated names because '.' comes before '7'; as a folder it
    // cannot be removed, so eleven entries remain.
    const Case cases[] = {
        {"thirteen starts: the three oldest go", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, dated_range(3, 12)},
        {"foreign names are never counted or deleted",
         foreign,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         foreign + dated_range(2, 11)},
        {"tarnwick-old.db counts and sorts after every dated copy",
         {"tarnwick-old.db"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         std::vector<std::string>{"tarnwick-old.db"} + dated_range(3, 11)},
        {"tarnwick-0.db sorts first and goes first",
         std::vector<std::string>{"tarnwick-0.db"} + dated_range(0, 8),
         {9},
         dated_range(0, 9)},
        {"byte order, not numeric order: a nine-digit name outlasts newer copies",
         std::vector<std::string>{"tarnwick-999999999.db"} + dated_range(0, 8),
         {9},
         std::vector<std::string>{"tarnwick-999999999.db"} + dated_range(1, 9)},
        {"a copy that cannot be deleted stays, and no other goes in its place",
         std::vector<std::string>{"tarnwick-1.db/"} + dated_range(0, 8),
         {9},
         std::vector<std::string>{"tarnwick-1.db"} + dated_range(0, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        home.create_database({"current"});
        home.place_entries(c.existing);

        for (const std::int64_t offset : c.starts) home.start(kBase + offset);

        EXPECT_EQ(home.report.str(), "");
        EXPECT_EQ(names_in(home.backups()), names_of(c.left));
        for (const auto& entry : c.existing) {
            const fs::path path = home.backups() / entry;
            // Skips entries that were pruned and the one that is a folder; every earlier file
            // still present must hold its original content.
            if (fs::is_regular_file(path)) {
                EXPECT_EQ(read_bytes(path), Home::earlier_content(entry)) << entry;
            }
        }
    }
}

TEST(StartupBackup, ReportsOneLineAndCarriesOnWhenTheCopyCannotBeMade) {
    // The system's own text for a folder where a file was wanted.
#ifdef _WIN32
    const std::string is_a_directory = tessary::storage::os_error_category().message(5);  // ERROR_ACCESS_DENIED
#else
    const std::string is_a_directory = tessary::storage::os_error_category().message(EISDIR);
#endif
    struct Case {
        const char* what;
        std::function<void(Home&)> arrange;
        std::string reason;
        std::optional<Names> backups_after;  // nullopt: "backups" stays the file it was
    };
    // In the second case eleven copies, 0 to 10, exceed the ten that are kept, yet all must
    // survive, because a failed copy must not cost an older one. In the last case the backups
    // folder is created but stays empty: Names{} is a present, empty set, not nullopt.
    const Case cases[] = {
        {"backups is a file",
         [](Home& home) { write_bytes(home.backups(), "a file in the way"); },
         "Not a directory",
         std::nullopt},
        {"the copy's name is taken by a folder: nothing is pruned",
         [](Home& home) { home.place_entries(dated_range(0, 10) + std::vector<std::string>{dated(12) + "/"}); },
         is_a_directory,
         names_of(dated_range(0, 10) + std::vector<std::string>{dated(12)})},
        {"the database is a folder",
         [](Home& home) {
             fs::remove(home.database());
             fs::create_directory(home.database());
         },
         is_a_directory,
         Names{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        home.create_database({"kept"});
        c.arrange(home);

        // The offset must stay 12, since the second case blocks the name dated(12) with a folder.
        home.start(kBase + 12);

        EXPECT_EQ(home.report.str(), std::string(kPrefix) + c.reason + "\n");
        if (c.backups_after) {
            EXPECT_EQ(names_in(home.backups()), *c.backups_after);
        } else {
            EXPECT_EQ(read_bytes(home.backups()), "a file in the way");
        }
    }
}

TEST(StartupBackup, ReadOnlyBackupFolderIsReportedAndLeftAsItWas) {
    Home home;
    home.create_database({"kept"});
    // Eleven copies, one above the limit, so a start that pruned despite the failed copy would be
    // noticed. They are placed before write permission is taken away.
    home.place_entries(dated_range(0, 10));
    // Writable again at the end, or the temporary directory cannot be removed.
    struct RestoreWrite {
        // Declared after home, so it is destroyed first and the folder is writable again before
        // TempDir cleans up. This also holds when GTEST_SKIP returns early.
        fs::path folder;
        ~RestoreWrite() {
            // Collects a failure instead of throwing, since an exception leaving a destructor
            // would end the whole program.
            std::error_code ignored;
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    } restore{home.backups()};
    fs::permissions(home.backups(), fs::perms(0555));
    // Root writes into any folder, so the start runs as an ordinary user (see
    // ordinary_user.hpp), who must still be able to reach the data folder.
    fs::permissions(home.dir.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    {
        // Lives in an inner block that ends before the checks and before restore runs.
        const tessary::testing::AsOrdinaryUser ordinary;
        const fs::path probe = home.backups() / "probe";
        // Tries the real thing instead of asking for the user's identity. The temporary stream is
        // closed again at the end of the condition, before the probe is removed.
        if (std::ofstream(probe)) {
            fs::remove(probe);
            // Windows keeps no one out of a folder marked read-only.
            GTEST_SKIP() << "this user may write into read-only folders"
                         << (ordinary.failure().empty() ? "" : " (" + ordinary.failure() + ")");
        }
        // With an error code, a folder that may not be searched makes exists return false instead
        // of throwing, so the test is skipped with a reason.
        std::error_code unreachable;
        if (!fs::exists(home.database(), unreachable)) {
            GTEST_SKIP() << "an ordinary user cannot reach the temporary folder " << home.dir.path();
        }

        home.start(kBase + 11);
    }

    EXPECT_EQ(home.report.str(), std::string(kPrefix) + "Permission denied\n");
    EXPECT_EQ(names_in(home.backups()), names_of(dated_range(0, 10)));
}

}  // namespace

namespace {

using tessary::testing::ChildProcess;

TESSARY_CHILD_ROLE("exit-at-once", ) { return 0; }

// Has no way out of its own: the process lasts until the test kills it, so its id stays valid
// during the start.
TESSARY_CHILD_ROLE("wait-until-killed", ) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// A process id that no longer names a running process: a child already ended.
std::int64_t ended_process() {
    ChildProcess child = ChildProcess::role("exit-at-once");
    // Waiting first makes sure the process has ended before its id is handed out.
    child.wait();
    return child.id();
}

// The owner's process id is the third part: 4321 gives ".tarnwick-1700000000-4321-0.partial".
std::string scratch_of(std::int64_t owner) { return ".tarnwick-1700000000-" + std::to_string(owner) + "-0.partial"; }

TEST(StartupBackup, RemovesScratchFilesLeftByAKilledStartButNotThoseOfARunningOne) {
    Home home;
    home.create_database({"kept"});
    ChildProcess running = ChildProcess::role("wait-until-killed");
    const std::string stale = scratch_of(ended_process());
    const std::string live = scratch_of(running.id());
    // Near misses that must survive: one without the number fields, one with x where the process
    // id belongs, and one without the leading ".tarnwick-".
    const std::vector<std::string> foreign = {".tarnwick-notes.partial", ".tarnwick-1-x-0.partial", "notes.partial"};
    home.place_entries(std::vector<std::string>{stale, live} + foreign);

    home.start(kBase + 1);
    // Killed only after the start, which must still see this process running, and before the
    // checks, so a failed expectation leaves no child behind.
    running.kill();
    running.wait();

    EXPECT_EQ(names_in(home.backups()), names_of(std::vector<std::string>{live, dated(1)} + foreign));
    EXPECT_EQ(home.report.str(), "");
}

}  // namespace
