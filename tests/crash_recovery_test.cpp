// A writer killed at random moments (SIGKILL; TerminateProcess on Windows)
// must never cost an acknowledged write or leave a database that fails to load.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "child_process.hpp"
#include "database_bridge.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;
const std::string kDb = "sqlite:tarnwick.db";

storage::DatabaseBridge make_bridge(const std::filesystem::path& data_dir) {
    return storage::DatabaseBridge([data_dir] { return std::optional(data_dir); });
}

// Child: loads (migrating a fresh file), then writes rows numbered from
// `first`, reporting each number to the parent only after execute returned.
// It first sends -1: the kill's delay counts from there, not from the
// process start, which takes far longer on some systems than on others.
constexpr std::int64_t kStarted = -1;
TESSARY_CHILD_ROLE("write-until-killed", arguments) {
    const std::filesystem::path data_dir = storage::path_from_text(arguments.at(0));
    const std::int64_t first = std::stoll(arguments.at(1));
    send_to_parent(&kStarted, sizeof kStarted);
    try {
        storage::DatabaseBridge bridge([data_dir] { return std::optional(data_dir); });
        bridge.register_migrations(kDb, storage::application_migrations());
        bridge.load({{"db", kDb}});
        for (std::int64_t n = first;; ++n) {
            bridge.execute({{"db", kDb},
                            {"query", "INSERT INTO app_setting (key, value) VALUES ($1, $2)"},
                            {"values", {"k" + std::to_string(n), std::string(64 + n % 512, 'v')}}});
            send_to_parent(&n, sizeof n);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "writer failed: %s\n", error.what());
        return 2;
    }
}

// Starts the child `role` writing from number `next`, kills it after `delay`
// and adds the numbers it acknowledged; `next` moves past anything that may
// have committed in flight, so no key is used twice.
::testing::AssertionResult kill_writer_after(const char* role, const std::filesystem::path& data_dir,
                                             std::chrono::microseconds delay, std::int64_t& next,
                                             std::set<std::int64_t>& acknowledged) {
    ChildProcess writer = ChildProcess::role(role, {storage::path_text(data_dir), std::to_string(next)});
    std::int64_t started = 0;
    if (!writer.read(&started, sizeof started) || started != kStarted) return ::testing::AssertionFailure() << "writer did not start";
    std::this_thread::sleep_for(delay);
    writer.kill();
    if (!writer.wait().killed) return ::testing::AssertionFailure() << "writer exited on its own";
    std::int64_t n = 0;
    while (writer.read(&n, sizeof n)) {
        acknowledged.insert(n);
        next = std::max(next, n + 1);
    }
    next += 1'000;
    return ::testing::AssertionSuccess();
}

TEST(CrashRecoveryTest, KilledWriterLosesNoAcknowledgedWrite) {
    TempDir temp;
    const std::filesystem::path data_dir = temp / "data";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::set<std::int64_t> acknowledged;
    std::int64_t next = 0;
    constexpr int kRounds = 120;
    for (int round = 0; round < kRounds; ++round) {
        // Every fourth round starts on a fresh directory and is killed during
        // its first load: creating the file, setting its journal, migrating.
        const bool fresh = round % 4 == 0;
        if (fresh) {
            std::filesystem::remove_all(data_dir);
            acknowledged.clear();
        }
        const auto delay = fresh ? std::chrono::microseconds(random() % 15'000)
                                 : std::chrono::microseconds(5'000 + random() % 60'000);

        // A row in flight at the kill may have committed: its key is never used again.
        ASSERT_TRUE(kill_writer_after("write-until-killed", data_dir, delay, next, acknowledged)) << "round " << round;

        auto bridge = make_bridge(data_dir);
        bridge.register_migrations(kDb, storage::application_migrations());
        ASSERT_NO_THROW(bridge.load({{"db", kDb}})) << "round " << round;
        const json integrity =
            json::parse(bridge.select({{"db", kDb}, {"query", "PRAGMA integrity_check"}, {"values", json::array()}}));
        ASSERT_EQ(integrity, json::parse(R"([{"integrity_check":"ok"}])")) << "round " << round;
        const json ledger = json::parse(
            bridge.select({{"db", kDb}, {"query", "SELECT count(*) AS n FROM _schema_migrations"}, {"values", json::array()}}));
        ASSERT_EQ(ledger[0]["n"], storage::application_migrations().size()) << "round " << round;
        const json journal =
            json::parse(bridge.select({{"db", kDb}, {"query", "PRAGMA journal_mode"}, {"values", json::array()}}));
        ASSERT_EQ(journal, json::parse(R"([{"journal_mode":"wal"}])")) << "round " << round;

        const json rows = json::parse(
            bridge.select({{"db", kDb}, {"query", "SELECT key FROM app_setting"}, {"values", json::array()}}));
        std::set<std::string> stored;
        for (const json& row : rows) stored.insert(row["key"].get<std::string>());
        for (const std::int64_t key : acknowledged) {
            ASSERT_TRUE(stored.count("k" + std::to_string(key))) << "acknowledged row k" << key << " lost in round " << round;
        }
        bridge.close_all();
    }
}

// Child: writes transactions of three statements (two rows and the tally that
// counts them) through the bridge's transaction command until killed,
// reporting each number after the command returned.
TESSARY_CHILD_ROLE("transact-until-killed", arguments) {
    const std::filesystem::path data_dir = storage::path_from_text(arguments.at(0));
    const std::int64_t first = std::stoll(arguments.at(1));
    send_to_parent(&kStarted, sizeof kStarted);
    try {
        storage::DatabaseBridge bridge([data_dir] { return std::optional(data_dir); });
        bridge.load({{"db", kDb}});
        bridge.execute({{"db", kDb},
                        {"query", "CREATE TABLE IF NOT EXISTS pair (id TEXT PRIMARY KEY, body TEXT NOT NULL);"
                                  "CREATE TABLE IF NOT EXISTS tally (one INTEGER PRIMARY KEY CHECK (one = 1), rows INTEGER NOT NULL);"
                                  "INSERT OR IGNORE INTO tally VALUES (1, 0)"}});
        for (std::int64_t n = first;; ++n) {
            const std::string body(256 + n % 4096, 'p');
            const json statements = {
                {{"query", "INSERT INTO pair VALUES ($1, $2)"}, {"values", {std::to_string(n) + "a", body}}},
                {{"query", "INSERT INTO pair VALUES ($1, $2)"}, {"values", {std::to_string(n) + "b", body}}},
                {{"query", "UPDATE tally SET rows = rows + 2"}, {"expectChanges", 1}},
            };
            bridge.transaction({{"db", kDb}, {"statements", statements}});
            send_to_parent(&n, sizeof n);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "writer failed: %s\n", error.what());
        return 2;
    }
}

TEST(CrashRecoveryTest, KilledTransactionIsWholeOrAbsent) {
    TempDir temp;
    const std::filesystem::path data_dir = temp / "data";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::set<std::int64_t> acknowledged;
    std::int64_t next = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        const auto delay = std::chrono::microseconds(2'000 + random() % 60'000);
        ASSERT_TRUE(kill_writer_after("transact-until-killed", data_dir, delay, next, acknowledged)) << "round " << round;

        auto bridge = make_bridge(data_dir);
        ASSERT_NO_THROW(bridge.load({{"db", kDb}})) << "round " << round;
        const auto rows_of = [&](const std::string& query) {
            return json::parse(bridge.select({{"db", kDb}, {"query", query}, {"values", json::array()}}));
        };
        ASSERT_EQ(rows_of("PRAGMA integrity_check"), json::parse(R"([{"integrity_check":"ok"}])")) << "round " << round;
        if (rows_of("SELECT name FROM sqlite_schema WHERE name = 'tally'").empty()) continue;  // killed before its tables
        // Every number has both rows or neither, and the tally counts exactly the rows there are.
        const json halves = rows_of(
            "SELECT substr(id, 1, length(id) - 1) AS n, count(*) AS c FROM pair GROUP BY 1 HAVING count(*) <> 2");
        ASSERT_EQ(halves, json::array()) << "a transaction was kept in part in round " << round;
        const json counts = rows_of("SELECT (SELECT rows FROM tally) AS tally, (SELECT count(*) FROM pair) AS pairs");
        ASSERT_EQ(counts[0]["tally"], counts[0]["pairs"]) << "round " << round;
        const json ids = rows_of("SELECT id FROM pair WHERE id LIKE '%a'");
        std::set<std::string> stored;
        for (const json& row : ids) stored.insert(row["id"].get<std::string>());
        for (const std::int64_t key : acknowledged) {
            ASSERT_TRUE(stored.count(std::to_string(key) + "a")) << "acknowledged transaction " << key << " lost in round " << round;
        }
        bridge.close_all();
    }
    EXPECT_FALSE(acknowledged.empty()) << "no transaction finished before a kill";
}

}  // namespace
}  // namespace tessary::testing
