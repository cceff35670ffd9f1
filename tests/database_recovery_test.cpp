#include "database_recovery.hpp"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge_fixture.hpp"
#include "child_process.hpp"
#include "file_bytes.hpp"
#include "database_error.hpp"
#include "file_inspection.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "startup_backup.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tessary::host::DatabaseRecovery;
using tessary::storage::InspectedFile;
using tessary::testing::kDb;
using Clock = std::chrono::system_clock;
using tessary::testing::read_bytes;
using tessary::testing::write_bytes;

constexpr std::int64_t kNow = 1'765'800'000;
constexpr int kPage = 4096;

Clock::time_point at_seconds(std::int64_t seconds) { return Clock::time_point{std::chrono::seconds{seconds}}; }

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(tessary::storage::path_text(entry.path().filename()));
    return names;
}

// Rows of a table read straight through SQLite, or -1 when it cannot be read.
std::int64_t count_rows(const fs::path& file, const std::string& table) {
    sqlite3* db = nullptr;
    std::int64_t count = -1;
    if (sqlite3_open_v2(tessary::storage::path_text(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string query = "SELECT count(*) FROM " + table;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return count;
}

// Damage as it happens to files: cut short, or one page overwritten.
std::string truncated(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2 + 100); }
std::string page_flipped(std::string bytes, int page) {
    for (int i = (page - 1) * kPage; i < page * kPage && i < static_cast<int>(bytes.size()); ++i) bytes[i] = ~bytes[i];
    return bytes;
}

class RecoveryTest : public tessary::testing::BridgeTest {
protected:
    RecoveryTest() { bridge().register_migrations(kDb, tessary::storage::application_migrations()); }

    fs::path live() const { return data_dir() / "tarnwick.db"; }
    fs::path backups() const { return data_dir() / "backups"; }

    // Staff rows through the bridge, long enough that the file spans many pages.
    void add_staff(int count) {
        load();
        for (int i = 0; i < count; ++i) {
            execute(
                "INSERT INTO staff (id, tenant_id, email, display_name, roles_json, created_at, updated_at) "
                "VALUES ('stf_' || lower(hex(randomblob(8))), 'tnt_local', 'a@example.org', $1, '[]', $2, $2)",
                {std::string(300, 'x'), "2026-01-01T00:00:00.000Z"});
        }
    }

    // Closing folds the log into the file, so the file alone holds everything.
    void close_database() { bridge().close_all(); }

    // A start-up snapshot taken at `seconds`, as the program takes them.
    std::string take_snapshot(std::int64_t seconds) {
        std::ostringstream report;
        tessary::host::run_startup_backup(data_dir(), at_seconds(seconds), report);
        EXPECT_EQ(report.str(), "");
        return "tarnwick-" + std::to_string(seconds) + ".db";
    }

    DatabaseRecovery recovery_{bridge(), [this] { return std::optional(data_dir()); }, [] { return at_seconds(kNow); }};
};

TEST_F(RecoveryTest, QuickCheckTellsDamageFromEverythingElse) {
    add_staff(120);
    close_database();
    const std::string good = read_bytes(live());
    ASSERT_GT(good.size(), 8u * kPage);

    EXPECT_TRUE(tessary::storage::check_integrity(live(), InspectedFile::kLive).intact);
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"truncated", truncated(good)},
        {"a page overwritten", page_flipped(good, 3)},
        {"not a database at all", "just some notes\n"},
    };
    // Each damaged file alone in a folder: nothing may appear beside it, not even an empty log.
    const fs::path alone = temp_.path() / "alone";
    fs::create_directories(alone);
    const fs::path checked = alone / "tarnwick.db";
    for (const auto& c : damaged) {
        for (const InspectedFile kind : {InspectedFile::kLive, InspectedFile::kSnapshot}) {
            write_bytes(checked, c.bytes);
            const auto report = tessary::storage::check_integrity(checked, kind);
            EXPECT_FALSE(report.intact) << c.what;
            EXPECT_FALSE(report.problems.empty()) << c.what;
            // Nothing is written to the file being checked.
            EXPECT_EQ(read_bytes(checked), c.bytes) << c.what;
            EXPECT_EQ(names_in(alone), std::set<std::string>{"tarnwick.db"}) << c.what;
        }
    }
    // Not being there says nothing about damage.
    EXPECT_THROW(tessary::storage::check_integrity(data_dir() / "absent.db", InspectedFile::kLive),
                 tessary::storage::DatabaseError);
    EXPECT_FALSE(fs::exists(data_dir() / "absent.db"));
}

TEST_F(RecoveryTest, ADamagedFileAtStartIsNeitherMigratedNorWrittenNorBackedUp) {
    add_staff(60);
    close_database();
    const std::string snapshot = take_snapshot(kNow - 100);
    const std::string damaged = page_flipped(read_bytes(live()), 2);
    write_bytes(live(), damaged);
    // The damaged file on its own, as a copy put in place by hand would be.
    for (const char* companion : {"-wal", "-shm"}) {
        fs::remove(tessary::storage::path_from_text(tessary::storage::path_text(live()) + companion));
    }
    const std::set<std::string> files_before = names_in(data_dir());

    std::ostringstream report;
    tessary::host::check_then_back_up(recovery_, data_dir(), at_seconds(kNow), report);
    // Nothing left beside the damaged file: not even an empty log.
    EXPECT_EQ(names_in(data_dir()), files_before);
    EXPECT_NE(report.str().find("startup integrity check: " + tessary::storage::path_text(live()) + " is damaged: "), std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("startup backup skipped: the database file is damaged"), std::string::npos);
    EXPECT_EQ(names_in(backups()), std::set<std::string>{snapshot});

    const std::string refusal = error_of([&] { load(); });
    EXPECT_TRUE(refusal.starts_with("the database file is damaged and was not opened: " + tessary::storage::path_text(live()))) << refusal;
    EXPECT_EQ(read_bytes(live()), damaged);

    const json health = json::parse(recovery_.health());
    EXPECT_TRUE(health["damaged"]);
    EXPECT_EQ(health["databasePath"], tessary::storage::path_text(live()));
    EXPECT_FALSE(health["problems"].empty());
    EXPECT_EQ(health["newestIntactSnapshot"]["name"], snapshot);
    EXPECT_EQ(health["newestIntactSnapshot"]["staff"], 60);
    // Settings cannot restore over a damaged file: only the recovery path can, which keeps it.
    EXPECT_NE(error_of([&] { recovery_.restore_snapshot(snapshot); }).find("damaged"), std::string::npos);
}

TEST_F(RecoveryTest, RecoveryPutsTheNewestIntactSnapshotInPlaceAndKeepsTheDamagedFile) {
    add_staff(2);
    close_database();
    const std::string older = take_snapshot(kNow - 200);
    add_staff(3);
    close_database();
    const std::string newer = take_snapshot(kNow - 100);
    write_bytes(backups() / newer, truncated(read_bytes(backups() / newer)));
    const std::string damaged = "not a database any more";
    write_bytes(live(), damaged);
    write_bytes(tessary::storage::path_from_text(tessary::storage::path_text(live()) + "-wal"), "log of the damaged file");
    std::ostringstream report;
    ASSERT_EQ(recovery_.check_at_start(report), DatabaseRecovery::StartupState::kDamaged);

    const json outcome = json::parse(recovery_.recover_from_newest());
    EXPECT_EQ(outcome["restored"], older);
    const fs::path kept = outcome["keptAs"].get<std::string>();
    EXPECT_EQ(kept, data_dir() / ("tarnwick-damaged-" + std::to_string(kNow) + ".db"));
    EXPECT_EQ(read_bytes(kept), damaged);
    EXPECT_EQ(read_bytes(tessary::storage::path_from_text(tessary::storage::path_text(kept) + "-wal")), "log of the damaged file");
    EXPECT_EQ(read_bytes(live()), read_bytes(backups() / older));

    // The bridge opens it again, and it holds the snapshot's records.
    load();
    EXPECT_EQ(select("SELECT count(*) AS n FROM staff")[0]["n"], 2);
    EXPECT_FALSE(json::parse(recovery_.health())["damaged"]);
    EXPECT_NE(error_of([&] { recovery_.recover_from_newest(); }).find("not damaged"), std::string::npos);
}

TEST_F(RecoveryTest, RecoveryWithoutAnIntactSnapshotChangesNothing) {
    fs::create_directories(data_dir());
    write_bytes(live(), "not a database");
    fs::create_directories(backups());
    write_bytes(backups() / "tarnwick-1765000000.db", "not one either");
    std::ostringstream report;
    ASSERT_EQ(recovery_.check_at_start(report), DatabaseRecovery::StartupState::kDamaged);
    EXPECT_EQ(json::parse(recovery_.health())["newestIntactSnapshot"], nullptr);
    EXPECT_EQ(error_of([&] { recovery_.recover_from_newest(); }),
              "no snapshot passes the integrity check; nothing was restored");
    EXPECT_EQ(read_bytes(live()), "not a database");
}

TEST_F(RecoveryTest, SnapshotsAreListedNewestFirstAndReadWithoutChangingThem) {
    add_staff(1);
    close_database();
    const std::string first = take_snapshot(kNow - 300);
    add_staff(2);
    close_database();
    const std::string second = take_snapshot(kNow - 200);
    write_bytes(backups() / "tarnwick-1765799999.db", "damaged copy");
    write_bytes(backups() / "notes.txt", "not a snapshot");
    const std::set<std::string> before = names_in(backups());
    const std::string first_bytes = read_bytes(backups() / first);

    const json listed = json::parse(recovery_.list_snapshots());
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0]["name"], "tarnwick-1765799999.db");
    EXPECT_FALSE(listed[0]["intact"]);
    EXPECT_EQ(listed[0]["staff"], nullptr);
    EXPECT_EQ(listed[1]["name"], second);
    EXPECT_EQ(listed[1]["takenAt"], kNow - 200);
    EXPECT_EQ(listed[1]["staff"], 3);
    EXPECT_EQ(listed[1]["engagements"], 0);
    EXPECT_EQ(listed[1]["findings"], 0);
    EXPECT_EQ(listed[1]["sizeBytes"], fs::file_size(backups() / second));
    EXPECT_TRUE(listed[2]["intact"]);
    EXPECT_EQ(listed[2]["staff"], 1);

    EXPECT_EQ(names_in(backups()), before);  // no lock or log files appeared
    EXPECT_EQ(read_bytes(backups() / first), first_bytes);
}

TEST_F(RecoveryTest, RestoreKeepsTheCurrentDatabaseAsASnapshotOfItsOwn) {
    add_staff(2);
    close_database();
    const std::string snapshot = take_snapshot(kNow - 100);
    add_staff(5);  // now 7, and the pool is open

    const json outcome = json::parse(recovery_.restore_snapshot(snapshot));
    EXPECT_EQ(outcome["restored"], snapshot);
    EXPECT_EQ(outcome["keptAs"], "tarnwick-" + std::to_string(kNow) + "-before-restore.db");
    EXPECT_EQ(count_rows(backups() / outcome["keptAs"].get<std::string>(), "staff"), 7);

    // The old pool is gone: commands wait for the page to load again.
    EXPECT_EQ(error_of([&] { select("SELECT 1"); }), "database sqlite:tarnwick.db not loaded");
    load();
    EXPECT_EQ(select("SELECT count(*) AS n FROM staff")[0]["n"], 2);

    // The kept copy is listed like any snapshot, so the restore can be undone; a second
    // restore in the same second keeps its copy under another name.
    const json again = json::parse(recovery_.restore_snapshot(outcome["keptAs"]));
    EXPECT_EQ(again["keptAs"], "tarnwick-" + std::to_string(kNow) + "-before-restore-2.db");
    load();
    EXPECT_EQ(select("SELECT count(*) AS n FROM staff")[0]["n"], 7);
}

TEST_F(RecoveryTest, TheNextLoadMigratesWhateverTheSnapshotHolds) {
    add_staff(1);
    close_database();
    // A snapshot from before the schema existed: an empty database.
    fs::create_directories(backups());
    const fs::path old = backups() / "tarnwick-1700000000.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(tessary::storage::path_text(old).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE early (v)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    load();
    recovery_.restore_snapshot(tessary::storage::path_text(old.filename()));
    load();
    EXPECT_EQ(select("SELECT count(*) AS n FROM staff")[0]["n"], 0);
    EXPECT_EQ(select("SELECT count(*) AS n FROM early")[0]["n"], 0);
}

TEST_F(RecoveryTest, RestoreOnlyTakesANameTheListingShows) {
    add_staff(1);
    close_database();
    const std::string snapshot = take_snapshot(kNow - 100);
    write_bytes(backups() / "notes.txt", "x");
    write_bytes(backups() / "tarnwick-1765799000.db", "damaged copy");
    const std::string bytes = read_bytes(live());
    for (const std::string& name : std::vector<std::string>{"../tarnwick.db", "/etc/hostname", "tarnwick-1.db", "notes.txt",
                                   "backups/" + snapshot, "./" + snapshot, ""}) {
        EXPECT_EQ(error_of([&] { recovery_.restore_snapshot(name); }), "no snapshot named " + name);
    }
    EXPECT_EQ(error_of([&] { recovery_.restore_snapshot("tarnwick-1765799000.db"); }),
              "the snapshot tarnwick-1765799000.db is damaged; it was not restored");
    EXPECT_EQ(read_bytes(live()), bytes);
}

// Restores the named snapshot of the data folder over and over until killed.
TESSARY_CHILD_ROLE("restore-until-killed", arguments) {
    const fs::path data_dir = tessary::storage::path_from_text(arguments.at(0));
    tessary::storage::DatabaseBridge bridge([data_dir] { return std::optional(data_dir); });
    DatabaseRecovery recovery(bridge, [data_dir] { return std::optional(data_dir); });
    const char started = 's';
    tessary::testing::send_to_parent(&started, 1);
    for (;;) recovery.restore_snapshot(arguments.at(1));
}

std::vector<fs::path> scratch_files(const fs::path& data_dir) {
    std::vector<fs::path> found;
    for (const fs::path& folder : {data_dir, data_dir / "backups"}) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".partial") found.push_back(it->path());
        }
    }
    return found;
}

// A restore killed while it writes its copy of the current content leaves a
// scratch file of up to a whole database; the next start removes it.
TEST_F(RecoveryTest, AStartRemovesTheScratchFileOfAKilledRestore) {
    load();
    execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO staff (id, tenant_id, email, display_name, roles_json, created_at, updated_at) "
            "SELECT 'stf_' || i, 'tnt_local', 'a@example.org', printf('%.300c', 'x'), '[]', "
            "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n");
    close_database();
    const std::string snapshot = take_snapshot(kNow - 100);

    using tessary::testing::ChildProcess;
    const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::vector<fs::path> left;
    while (left.empty() && std::chrono::steady_clock::now() < give_up_at) {
        ChildProcess restorer = ChildProcess::role("restore-until-killed", {tessary::storage::path_text(data_dir()), snapshot});
        char started = 0;
        ASSERT_TRUE(restorer.read(&started, 1));
        while (scratch_files(data_dir()).empty() && restorer.running() && std::chrono::steady_clock::now() < give_up_at) {
        }
        restorer.kill();
        restorer.wait();
        left = scratch_files(data_dir());  // the kill may have come just after the rename
    }
    ASSERT_FALSE(left.empty()) << "no restore was killed while writing its copy";
    EXPECT_TRUE(left.front().filename().string().ends_with("-restore.partial")) << left.front();

    std::ostringstream report;
    tessary::host::check_then_back_up(recovery_, data_dir(), at_seconds(kNow), report);
    EXPECT_EQ(scratch_files(data_dir()), std::vector<fs::path>{});
    EXPECT_EQ(report.str(), "");
}

// A second instance of the program: inserts 1, 2, 3, … into `acked` of the
// database named by its argument, telling the parent each number once committed.
TESSARY_CHILD_ROLE("insert-acked", arguments) {
    sqlite3* db = nullptr;
    if (sqlite3_open(arguments.at(0).c_str(), &db) != SQLITE_OK) return 2;
    sqlite3_busy_timeout(db, 20'000);
    for (std::int64_t n = 1;; ++n) {
        const std::string insert = "INSERT INTO acked (n) VALUES (" + std::to_string(n) + ")";
        if (sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return 3;
        tessary::testing::send_to_parent(&n, sizeof n);
    }
}

// A second instance of the program writing while this one restores: every
// insert it saw committed is either in the kept copy or in the restored file.
TEST_F(RecoveryTest, ARestoreRacingAWriterInAnotherProcessLosesNothingAcknowledged) {
    load();
    execute("CREATE TABLE acked (n INTEGER PRIMARY KEY)");
    execute("INSERT INTO acked (n) VALUES (-1)");
    close_database();
    const std::string snapshot = take_snapshot(kNow - 100);

    using tessary::testing::ChildProcess;
    ChildProcess writer = ChildProcess::role("insert-acked", {tessary::storage::path_text(live())});
    // Drained all along, so that a full pipe never holds the writer up.
    std::mutex acks_mutex;
    std::vector<std::int64_t> acknowledged;
    std::thread drain([&] {
        std::int64_t n = 0;
        while (writer.read(&n, sizeof n)) {
            std::lock_guard lock(acks_mutex);
            acknowledged.push_back(n);
        }
    });
    const auto acknowledged_count = [&] {
        std::lock_guard lock(acks_mutex);
        return acknowledged.size();
    };
    const auto max_n = [](const fs::path& file) {
        sqlite3* db = nullptr;
        std::int64_t max = -1;
        if (sqlite3_open_v2(tessary::storage::path_text(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5'000);
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT max(n) FROM acked", -1, &rows, nullptr) == SQLITE_OK &&
                sqlite3_step(rows) == SQLITE_ROW) {
                max = sqlite3_column_int64(rows, 0);
            }
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
        return max;
    };

    const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (acknowledged_count() < 200 && std::chrono::steady_clock::now() < give_up_at) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    json outcome;
    std::string failure;
    try {
        outcome = json::parse(recovery_.restore_snapshot(snapshot));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        // Stop the writer and the drain before failing, or the test would abort.
        writer.kill();
        writer.wait();
        drain.join();
        FAIL() << "the restore failed: " << failure;
    }
    const fs::path kept = backups() / outcome["keptAs"].get<std::string>();
    // Let the writer go on until its inserts land on the restored content.
    const std::int64_t kept_max = max_n(kept);
    while (max_n(live()) <= kept_max + 100 && std::chrono::steady_clock::now() < give_up_at) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    writer.kill();
    const ChildProcess::Ending ending = writer.wait();
    drain.join();  // the pipe ends with the writer
    ASSERT_TRUE(ending.killed) << "the writer stopped on its own: " << ending.exit_code;
    ASSERT_GT(max_n(live()), kept_max + 100);

    std::set<std::int64_t> stored;
    for (const fs::path& file : {kept, live()}) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(tessary::storage::path_text(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* rows = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT n FROM acked", -1, &rows, nullptr), SQLITE_OK);
        while (sqlite3_step(rows) == SQLITE_ROW) stored.insert(sqlite3_column_int64(rows, 0));
        sqlite3_finalize(rows);
        sqlite3_close(db);
    }
    std::size_t lost = 0;
    for (const std::int64_t n : acknowledged) lost += stored.count(n) == 0 ? 1 : 0;
    EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged inserts";
    // The restore replaced the content: the snapshot's row is there, the
    // inserts acknowledged before it are not, and the later ones landed on top.
    const auto in_live = [&](std::int64_t n) {
        return count_rows(live(), "acked WHERE n = " + std::to_string(n)) == 1;
    };
    EXPECT_TRUE(in_live(-1));
    EXPECT_FALSE(in_live(acknowledged.front()));
    EXPECT_TRUE(in_live(kept_max + 1));
}

}  // namespace
