// The attached files across starts: the backup of their bytes grows by what
// is new, bytes no snapshot can need any longer go, a restored snapshot finds
// its files again, and uploads of ended processes are cleared.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "attachment_backup.hpp"
#include "attachment_store.hpp"
#include "base64.hpp"
#include "child_process.hpp"
#include "command_router.hpp"
#include "database_recovery.hpp"
#include "file_bytes.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "process_id.hpp"
#include "sha_digest.hpp"
#include "startup_backup.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::system_clock;

const std::string kDb = "sqlite:tarnwick.db";

std::string sample_bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

class NoOpener final : public host::Opener {
public:
    void open_url(const std::string&) override {}
    void reveal(const fs::path&) override {}
    void open_file(const fs::path&) override {}
};

// Rows of one query on an SQLite file, read beside the program's connections.
json query_file(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    json rows = json::array();
    if (sqlite3_open_v2(storage::path_text(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + storage::path_text(file));
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        json row = json::object();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER) {
                row[sqlite3_column_name(stmt, i)] = sqlite3_column_int64(stmt, i);
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row[sqlite3_column_name(stmt, i)] = text == nullptr ? json(nullptr) : json(text);
            }
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

class AttachmentBackupTest : public ::testing::Test {
protected:
    AttachmentBackupTest() {
        bridge_.register_migrations(kDb, storage::application_migrations());
        bridge_.load({{"db", kDb}});
        execute(R"(
            INSERT INTO peer_review (id, tenant_id, reviewing_org, review_date, rating, created_at, updated_at)
                VALUES ('pr-1', 'tnt_local', 'State board', '2024-05-01', 'Pass', 'c', 'u');
            INSERT INTO peer_review (id, tenant_id, reviewing_org, review_date, rating, created_at, updated_at)
                VALUES ('pr-2', 'tnt_local', 'State board', '2021-05-01', 'Pass', 'c', 'u');)");
    }
    ~AttachmentBackupTest() override {
        router_.shut_down();
        bridge_.close_all();
    }

    fs::path data_dir() const { return temp_ / "data"; }
    fs::path live_store() const { return data_dir() / "attachments.db"; }
    fs::path backup_store() const { return data_dir() / "backups" / "attachments.db"; }

    json execute(const std::string& query, json values = json::array()) {
        return json::parse(bridge_.execute({{"db", kDb}, {"query", query}, {"values", std::move(values)}}));
    }
    json call(const std::string& command, const json& args) {
        const host::CommandOutcome outcome = router_.run(command, args, {"main", true});
        if (!outcome.ok) throw std::runtime_error(outcome.payload);
        return json::parse(outcome.payload);
    }
    json attach(const std::string& name, const std::string& bytes, const std::string& record = "pr-1") {
        const std::string token = call("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "peer_review"},
                                                                    {"recordId", record}, {"fileName", name},
                                                                    {"mediaType", "application/pdf"}, {"size", bytes.size()}})
                                      .at("upload");
        for (std::size_t offset = 0; offset < bytes.size(); offset += 1 << 20) {
            call("plugin:attachments|write", {{"upload", token}, {"offset", offset},
                                              {"data", host::base64_encode(std::string_view(bytes).substr(offset, 1 << 20))}});
        }
        return call("plugin:attachments|finish", {{"upload", token}});
    }
    std::string read_whole(const std::string& id) {
        std::string bytes;
        for (std::size_t offset = 0;; offset += 1 << 20) {
            const std::string piece = *host::base64_decode(
                call("plugin:attachments|read", {{"db", kDb}, {"id", id}, {"offset", offset}, {"length", 1 << 20}}).get<std::string>());
            bytes += piece;
            if (piece.size() < (1U << 20)) return bytes;
        }
    }

    // A start of the program at `now`: the integrity check, the snapshot of
    // the records and the collection of unneeded bytes, with the pools closed
    // as they are before the window serves the page; then the copy of the
    // new files, which the program runs in the background, run to its end.
    std::string start_at(Clock::time_point now) {
        bridge_.close_all();
        std::ostringstream report;
        host::check_then_back_up(recovery_, data_dir(), now, report);
        bridge_.load({{"db", kDb}});
        host::copy_new_attachments(data_dir(), report);
        return report.str();
    }

    // Digest -> added_at of a store.
    std::map<std::string, std::int64_t> stored_in(const fs::path& store) {
        std::map<std::string, std::int64_t> stored;
        for (const json& row : query_file(store, "SELECT sha256, added_at FROM stored")) {
            stored[row.at("sha256")] = row.at("added_at");
        }
        return stored;
    }

    TempDir temp_;
    NoOpener opener_;
    storage::DatabaseBridge bridge_{[this] { return std::optional(data_dir()); }};
    host::DatabaseRecovery recovery_{bridge_, [this] { return std::optional(data_dir()); }};
    host::CommandRouter router_{{bridge_, [this] { return std::optional(data_dir()); }, opener_, &recovery_}, 2};
};

Clock::time_point later(std::chrono::seconds by) { return Clock::now() + by; }

TEST_F(AttachmentBackupTest, TheBackupCopiesOnlyTheFilesItLacks) {
    const std::string first = sample_bytes(1'500'000, 1);
    const std::string second = sample_bytes(700'000, 2);
    const json a = attach("Report.pdf", first);
    attach("Letter.pdf", second);
    const auto t1 = later(std::chrono::seconds(10));
    EXPECT_EQ(start_at(t1), "");

    // Each copied with the time it was stored at, so both stores let it go at the same start.
    EXPECT_EQ(stored_in(backup_store()), stored_in(live_store()));
    const auto digests = [this](const fs::path& store) {
        std::set<std::string> found;
        for (const auto& [digest, added_at] : stored_in(store)) found.insert(digest);
        return found;
    };
    const json copies = query_file(backup_store(), "SELECT sha256, content_id FROM stored ORDER BY sha256");
    ASSERT_EQ(copies.size(), 2U);
    // The records' snapshot holds the descriptions, never the bytes.
    std::int64_t snapshot_bytes = 0;
    for (const auto& entry : fs::directory_iterator(data_dir() / "backups")) {
        if (host::DataFolder::is_snapshot_name(storage::path_text(entry.path().filename()))) snapshot_bytes += entry.file_size();
    }
    EXPECT_LT(snapshot_bytes, 1'000'000);

    const std::string third = sample_bytes(900'000, 3);
    const json c = attach("Statement.pdf", third);
    attach("Report again.pdf", first);  // the same bytes: nothing new to copy
    const auto t2 = later(std::chrono::seconds(20));
    EXPECT_EQ(start_at(t2), "");
    EXPECT_EQ(digests(backup_store()), digests(live_store()));
    // The two already there were not copied again: the same rows hold them,
    // and the new file is the only row added.
    const json now_copies = query_file(backup_store(), "SELECT sha256, content_id FROM stored ORDER BY sha256");
    ASSERT_EQ(now_copies.size(), 3U);
    for (const json& copy : copies) EXPECT_NE(std::find(now_copies.begin(), now_copies.end(), copy), now_copies.end()) << copy;
    EXPECT_EQ(query_file(backup_store(), "SELECT count(*) AS n FROM content"), json::parse(R"([{"n":3}])"));
    // And the copy is the bytes themselves.
    storage::AttachmentStore backup(backup_store());
    EXPECT_EQ(backup.check(c.at("sha256")), storage::AttachmentStore::Check::kOk);
    EXPECT_EQ(backup.read(c.at("sha256"), 0, 1 << 20), third.substr(0, 1 << 20));
}

TEST_F(AttachmentBackupTest, BytesGoOnlyWhenNoSnapshotCanNeedThem) {
    const json kept = attach("In a snapshot.pdf", sample_bytes(300'000, 4));
    // Attached and removed within the hour: another instance may be about to refer to the same bytes.
    const json young = attach("Young.pdf", sample_bytes(100'000, 6));
    execute("DELETE FROM attachment WHERE id = $1", {young.at("id")});
    const auto first_start = later(std::chrono::seconds(10));
    EXPECT_EQ(start_at(first_start), "");  // its snapshot refers to the first file
    EXPECT_TRUE(stored_in(live_store()).contains(young.at("sha256")));
    EXPECT_TRUE(stored_in(backup_store()).contains(young.at("sha256")));

    // Both the first file's row and a second file's removed; the second was never in a snapshot.
    const json dropped = attach("Never in a snapshot.pdf", sample_bytes(200'000, 5));
    execute("DELETE FROM attachment");
    const auto t0 = later(std::chrono::hours(2));
    EXPECT_EQ(start_at(t0), "");
    auto live = stored_in(live_store());
    auto backup = stored_in(backup_store());
    // The retained snapshot still refers to the first: kept in both stores.
    EXPECT_TRUE(live.contains(kept.at("sha256")));
    EXPECT_TRUE(backup.contains(kept.at("sha256")));
    // Referred to by nothing and stored over an hour before this start: gone from both.
    for (const json& gone : {dropped, young}) {
        EXPECT_FALSE(live.contains(gone.at("sha256"))) << gone.at("fileName");
        EXPECT_FALSE(backup.contains(gone.at("sha256"))) << gone.at("fileName");
    }

    // Ten later starts push the snapshot that named the first file out of the ten kept.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(start_at(t0 + std::chrono::seconds(n)), "");
    EXPECT_TRUE(stored_in(live_store()).empty());
    EXPECT_TRUE(stored_in(backup_store()).empty());
    EXPECT_EQ(query_file(live_store(), "SELECT count(*) AS n FROM content"), json::parse(R"([{"n":0}])"));
    EXPECT_EQ(query_file(backup_store(), "SELECT count(*) AS n FROM content"), json::parse(R"([{"n":0}])"));
}

TEST_F(AttachmentBackupTest, AnUnreadableSnapshotStopsTheCollection) {
    const json gone = attach("Gone.pdf", sample_bytes(1000, 7));
    execute("DELETE FROM attachment");
    fs::create_directories(data_dir() / "backups");
    write_bytes(data_dir() / "backups" / "tarnwick-1000000000.db", "this is not a database at all, not even a header");
    const std::string report = start_at(later(std::chrono::hours(2)));
    EXPECT_NE(report.find("attachments not collected: the snapshot tarnwick-1000000000.db could not be read"),
              std::string::npos)
        << report;
    EXPECT_TRUE(stored_in(live_store()).contains(gone.at("sha256")));
}

TEST_F(AttachmentBackupTest, RestoringASnapshotBringsItsFilesBack) {
    const std::string bytes = sample_bytes(1'200'000, 8);
    const json row = attach("Peer review report.pdf", bytes);
    const auto t0 = later(std::chrono::seconds(5));
    EXPECT_EQ(start_at(t0), "");
    const std::string snapshot = "tarnwick-" + std::to_string(host::whole_seconds_since_epoch(t0)) + ".db";

    // Removed from the records, and the live bytes lost since (as a collection
    // after the snapshot's time would lose them).
    execute("DELETE FROM attachment");
    query_file(live_store(), "DELETE FROM stored");
    query_file(live_store(), "DELETE FROM content");
    ASSERT_TRUE(stored_in(live_store()).empty());

    const json restored = json::parse(recovery_.restore_snapshot(snapshot));
    EXPECT_EQ(restored.at("restored"), snapshot);
    bridge_.load({{"db", kDb}});
    EXPECT_EQ(read_whole(row.at("id")), bytes);
    EXPECT_EQ(call("plugin:attachments|check", {{"db", kDb}, {"id", row.at("id")}}), "ok");
}

TEST_F(AttachmentBackupTest, NewFilesAreBackedUpInTheBackgroundWhileTheProgramWorks) {
    std::vector<std::string> files;
    for (unsigned n = 0; n < 6; ++n) files.push_back(attach("Certificate " + std::to_string(n) + ".pdf", sample_bytes(1'500'000, 20 + n)).at("sha256"));
    const auto t0 = later(std::chrono::seconds(5));
    bridge_.close_all();
    std::ostringstream report;
    host::check_then_back_up(recovery_, data_dir(), t0, report);
    bridge_.load({{"db", kDb}});
    // The start itself copies nothing: the window is served at once.
    EXPECT_TRUE(!fs::exists(backup_store()) || stored_in(backup_store()).empty());
    const std::string snapshot = "tarnwick-" + std::to_string(host::whole_seconds_since_epoch(t0)) + ".db";

    {
        host::AttachmentBackupCopy copy(data_dir(), report);
        // Meanwhile a file is attached and a snapshot restored: both go through, in turns.
        const json late = attach("Late statement.pdf", sample_bytes(800'000, 30));
        const json restored = json::parse(recovery_.restore_snapshot(snapshot));
        EXPECT_EQ(restored.at("restored"), snapshot);
        bridge_.load({{"db", kDb}});
        copy.wait();
    }
    EXPECT_EQ(report.str().find("skipped"), std::string::npos) << report.str();
    storage::AttachmentStore backup(backup_store());
    for (const std::string& digest : files) EXPECT_EQ(backup.check(digest), storage::AttachmentStore::Check::kOk) << digest;
}

TEST_F(AttachmentBackupTest, AStoppedBackgroundCopyKeepsOnlyWholeFilesAndTheNextStartFinishesIt) {
    std::set<std::string> files;
    for (unsigned n = 0; n < 8; ++n) files.insert(attach("Scan " + std::to_string(n) + ".pdf", sample_bytes(2'000'000, 40 + n)).at("sha256"));
    std::ostringstream report;
    {
        host::AttachmentBackupCopy copy(data_dir(), report);
        // The window closed once the copy is under way: it stops between two files.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto none_yet = [this] {
            try {
                return query_file(backup_store(), "SELECT count(*) AS n FROM stored") == json::parse(R"([{"n":0}])");
            } catch (const std::exception&) {
                return true;  // not there yet, or its tables not yet made
            }
        };
        while (std::chrono::steady_clock::now() < deadline && none_yet()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    {
        storage::AttachmentStore backup(backup_store());
        for (const auto& [digest, added_at] : stored_in(backup_store())) {
            EXPECT_TRUE(files.contains(digest));
            EXPECT_EQ(backup.check(digest), storage::AttachmentStore::Check::kOk) << digest;
        }
    }
    host::copy_new_attachments(data_dir(), report);
    std::set<std::string> backed_up;
    for (const auto& [digest, added_at] : stored_in(backup_store())) backed_up.insert(digest);
    EXPECT_EQ(backed_up, files);
}

// Child: begins an upload, writes half of it, says so and waits to be killed.
TESSARY_CHILD_ROLE("upload-half-then-wait", arguments) {
    const fs::path data_dir = storage::path_from_text(arguments.at(0));
    storage::AttachmentStore store(data_dir / "attachments.db");
    store.begin_upload("upl_killed", 4000, host::current_process_id(), 0);
    store.write_upload("upl_killed", 0, std::string(2000, 'x'));
    const char ready = 'r';
    send_to_parent(&ready, 1);
    std::string line;
    std::getline(std::cin, line);  // until killed
    return 0;
}

TEST_F(AttachmentBackupTest, UploadsOfEndedProcessesAreClearedAtStart) {
    attach("Kept.pdf", sample_bytes(1000, 9));
    ChildProcess child = ChildProcess::role("upload-half-then-wait", {storage::path_text(data_dir())});
    char ready = 0;
    ASSERT_TRUE(child.read(&ready, 1));
    // This process's own unfinished upload is left alone.
    const std::string own = call("plugin:attachments|begin", {{"db", kDb}, {"recordTable", "peer_review"}, {"recordId", "pr-1"},
                                                              {"fileName", "own.pdf"}, {"mediaType", ""}, {"size", 10}})
                                .at("upload");
    // The other process still runs: its upload is kept.
    EXPECT_EQ(start_at(later(std::chrono::seconds(1))), "");
    EXPECT_EQ(query_file(live_store(), "SELECT count(*) AS n FROM upload"), json::parse(R"([{"n":2}])"));
    child.kill();
    child.wait();
    EXPECT_EQ(start_at(later(std::chrono::seconds(2))), "");
    EXPECT_EQ(query_file(live_store(), "SELECT token FROM upload"), json::parse("[{\"token\":\"" + own + "\"}]"));
    // Only the stored file and the upload in progress still hold bytes.
    EXPECT_EQ(query_file(live_store(), "SELECT count(*) AS n FROM content"), json::parse(R"([{"n":2}])"));
}

}  // namespace
}  // namespace tessary::testing
