// A writer killed with SIGKILL at random moments must never cost an
// acknowledged write or leave a database that fails to load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "database_bridge.hpp"
#include "migration.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

using nlohmann::json;
const std::string kDb = "sqlite:tarnwick.db";

storage::DatabaseBridge make_bridge(const std::filesystem::path& data_dir) {
    return storage::DatabaseBridge([data_dir] { return std::optional(data_dir); });
}

// Child: loads (migrating a fresh file), then writes rows numbered from
// `first`, reporting each number on `ack_fd` only after execute returned.
[[noreturn]] void write_until_killed(const std::filesystem::path& data_dir, std::int64_t first, int ack_fd) {
    try {
        storage::DatabaseBridge bridge([data_dir] { return std::optional(data_dir); });
        bridge.register_migrations(kDb, storage::application_migrations());
        bridge.load({{"db", kDb}});
        for (std::int64_t n = first;; ++n) {
            bridge.execute({{"db", kDb},
                            {"query", "INSERT INTO app_setting (key, value) VALUES ($1, $2)"},
                            {"values", {"k" + std::to_string(n), std::string(64 + n % 512, 'v')}}});
            if (::write(ack_fd, &n, sizeof n) != sizeof n) ::_exit(3);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "writer failed: %s\n", error.what());
        ::_exit(2);
    }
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

        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            write_until_killed(data_dir, next, pipe_fds[1]);
        }
        ::close(pipe_fds[1]);
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited on its own in round " << round;

        std::int64_t n = 0;
        while (::read(pipe_fds[0], &n, sizeof n) == sizeof n) {
            acknowledged.insert(n);
            next = std::max(next, n + 1);
        }
        ::close(pipe_fds[0]);
        next += 1'000;  // a row in flight at the kill may have committed; never reuse its key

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

}  // namespace
}  // namespace tessary::testing
