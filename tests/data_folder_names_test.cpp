// A data folder whose name is not plain ASCII: a user called Zoë Ørsted, a
// profile folder in Japanese. Every file step (migrating, the start-up copy,
// listing and restoring snapshots) must find the same folder and name it
// correctly to the page.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "startup_backup.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDb = "sqlite:tarnwick.db";
const std::string kFolderName = "Zo\xC3\xAB \xC3\x98rsted \xE7\x9B\xA3\xE6\x9F\xBB";  // "Zoë Ørsted 監査"

std::chrono::system_clock::time_point at_seconds(std::int64_t seconds) {
    return std::chrono::system_clock::time_point{std::chrono::seconds{seconds}};
}

TEST(DataFolderNames, NonAsciiFolderWorksThroughMigrationBackupAndRestore) {
    TempDir temp;
    const fs::path folder = temp / storage::path_from_text(kFolderName);
    fs::create_directories(folder);
    const auto data_directory = [folder] { return std::optional(folder); };

    storage::DatabaseBridge bridge(data_directory);
    bridge.register_migrations(kDb, storage::application_migrations());
    bridge.load({{"db", kDb}});
    bridge.execute({{"db", kDb}, {"query", "INSERT INTO app_setting (key, value) VALUES ('org', 'before')"}, {"values", json::array()}});
    bridge.close_all();

    // The folder the system holds has the very name asked for.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path())) names.push_back(storage::path_text(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{kFolderName});
    ASSERT_TRUE(fs::is_regular_file(folder / "tarnwick.db"));

    host::DatabaseRecovery recovery(bridge, data_directory, [] { return at_seconds(1'765'900'000); });
    std::ostringstream report;
    host::check_then_back_up(recovery, folder, at_seconds(1'765'800'000), report);
    EXPECT_EQ(report.str(), "");
    const json listed = json::parse(recovery.list_snapshots());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["name"], "tarnwick-1765800000.db");
    EXPECT_EQ(listed[0]["intact"], true);
    EXPECT_EQ(json::parse(recovery.health())["databasePath"], storage::path_text(folder / "tarnwick.db"));

    bridge.load({{"db", kDb}});
    bridge.execute({{"db", kDb}, {"query", "UPDATE app_setting SET value = 'after' WHERE key = 'org'"}, {"values", json::array()}});
    const json restored = json::parse(recovery.restore_snapshot("tarnwick-1765800000.db"));
    EXPECT_EQ(restored["keptAs"], "tarnwick-1765900000-before-restore.db");
    EXPECT_TRUE(fs::is_regular_file(folder / "backups" / "tarnwick-1765900000-before-restore.db"));
    bridge.load({{"db", kDb}});  // the page loads again after a restore
    const json value =
        json::parse(bridge.select({{"db", kDb}, {"query", "SELECT value FROM app_setting WHERE key = 'org'"}, {"values", json::array()}}));
    EXPECT_EQ(value, json::parse(R"([{"value":"before"}])"));
    bridge.close_all();
}

}  // namespace
}  // namespace tessary::testing
