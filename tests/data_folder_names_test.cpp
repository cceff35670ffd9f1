// A data folder whose name is not plain ASCII: a user called Zoë Ørsted, a
// profile folder in Japanese. Every file step (migrating, the start-up copy,
// listing and restoring snapshots) must find the same folder and name it
// correctly to the page.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "application.hpp"
#include "data_folder.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "startup_backup.hpp"
#include "temp_dir.hpp"
#include "test_switches.hpp"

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

// Users' folders already hold these names: a name changed here would lose
// their records, their snapshots or their attached files.
TEST(DataFolderNames, EveryFileAndFolderKeepsTheNameUsersFoldersHold) {
    const fs::path root = storage::path_from_text(kFolderName);
    const host::DataFolder folder(root);
    const struct {
        fs::path path;
        const char* expected;
    } paths[] = {
        {folder.database_file(), "tarnwick.db"},
        {folder.attachment_store(), "attachments.db"},
        {folder.backups_folder(), "backups"},
        {folder.attachment_store_backup(), "backups/attachments.db"},
        {folder.webview_folder(), "webview"},
        {folder.webview_folder() / host::DataFolder::kWebStorageFolder, "webview/data"},
        {folder.webview_folder() / host::DataFolder::kWebCacheFolder, "webview/cache"},
        {folder.webview_folder() / host::DataFolder::kZoomLevelFile, "webview/zoom-level"},
    };
    for (const auto& c : paths) EXPECT_EQ(c.path.lexically_relative(root).generic_string(), c.expected);

    const struct {
        std::string name;
        const char* expected;
    } names[] = {
        {host::DataFolder::snapshot_name(1'765'800'000), "tarnwick-1765800000.db"},
        {host::DataFolder::before_restore_stem(1'765'900'000), "tarnwick-1765900000-before-restore"},
        {host::DataFolder::damaged_stem(1'765'900'000), "tarnwick-damaged-1765900000"},
        {host::DataFolder::scratch_name(1'765'800'000, 4242, "restore"), ".tarnwick-1765800000-4242-restore.partial"},
        {std::string(host::DataFolder::kLogSuffix), "-wal"},
        {std::string(host::DataFolder::kSharedMemorySuffix), "-shm"},
        // The interface opens its database by this text; the bridge finds the file by it.
        {std::string(host::DataFolder::kDatabaseConnection), "sqlite:tarnwick.db"},
    };
    for (const auto& c : names) EXPECT_EQ(c.name, c.expected);
}

// What counts as a snapshot, and the time its name carries, for the names a
// backups folder may hold.
TEST(DataFolderNames, SnapshotsAreTheDatabaseNamesOfTheBackupsFolder) {
    const struct {
        std::string name;
        bool snapshot;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"tarnwick-1765800000.db", true, 1'765'800'000},
        {"tarnwick-1765900000-before-restore.db", true, 1'765'900'000},
        {"tarnwick-1765900000-before-restore-2.db", true, 1'765'900'000},
        {"attachments.db", false, std::nullopt},
        {".tarnwick-1765800000-4242-restore.partial", false, std::nullopt},
        {"notes.txt", false, std::nullopt},
        {"tarnwick-\xFF.db", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::DataFolder::is_snapshot_name(c.name), c.snapshot) << c.name;
        EXPECT_EQ(host::DataFolder::snapshot_seconds(c.name), c.seconds) << c.name;
    }
    // The owner a scratch name carries, and none for any other name.
    EXPECT_EQ(host::DataFolder::scratch_owner(host::DataFolder::scratch_name(1'765'800'000, 4242, "recover")), 4242);
    EXPECT_EQ(host::DataFolder::scratch_owner("tarnwick-1765800000.db"), 0);
    EXPECT_EQ(host::DataFolder::scratch_owner(".tarnwick-1765800000-x-restore.partial"), 0);
}

// The application started on a folder whose name is not plain ASCII: the
// integrity check and the snapshot find the same folder the records are in,
// and a stop folds the write-ahead log into the file.
TEST(DataFolderNames, ApplicationStartsAndStopsOnTheNamedFolder) {
    TempDir temp;
    const fs::path root = temp / storage::path_from_text(kFolderName);
    fs::create_directories(root);
    const auto data_directory = [root] { return std::optional(root); };
    {
        storage::DatabaseBridge bridge(data_directory);
        bridge.register_migrations(kDb, storage::application_migrations());
        bridge.load({{"db", kDb}});
        bridge.close_all();
    }

    struct NoOpener final : host::Opener {
        void open_url(const std::string&) override {}
        void reveal(const fs::path&) override {}
        void open_file(const fs::path&) override {}
    } opener;
    std::ostringstream report;
    host::Application application({.opener = opener, .data_directory = data_directory, .report = &report});
    ASSERT_TRUE(application.data_folder());
    EXPECT_EQ(application.data_folder()->root(), root);
    application.start();
    application.bridge().load({{"db", kDb}});
    application.bridge().execute(
        {{"db", kDb}, {"query", "INSERT INTO app_setting (key, value) VALUES ('org', 'started')"}, {"values", json::array()}});
    application.stop();
    EXPECT_EQ(report.str(), "");

    std::vector<std::string> snapshots;
    for (const auto& entry : fs::directory_iterator(root / "backups")) {
        const std::string name = storage::path_text(entry.path().filename());
        if (host::DataFolder::is_snapshot_name(name)) snapshots.push_back(name);
    }
    EXPECT_EQ(snapshots.size(), 1u);
    EXPECT_FALSE(fs::exists(root / "tarnwick.db-wal"));
}

}  // namespace
}  // namespace tessary::testing
