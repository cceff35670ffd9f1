#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::host {

// Every name in the application's data folder, spelled here once:
//   tarnwick.db (and SQLite's -wal and -shm beside it)   the records
//   attachments.db                                       the attached files' bytes
//   backups/tarnwick-<seconds>.db                        the start-up snapshots
//   backups/tarnwick-<seconds>-before-restore.db         kept by a restore, listed like a snapshot
//   backups/attachments.db                               the backup of the attached files
//   tarnwick-damaged-<seconds>.db                        a damaged file set aside by a recovery
//   .tarnwick-<seconds>-<process>-<purpose>.partial      a file being written, here or in backups/
//   webview/                                             the window's own web storage
// Users' folders hold these names already: they never change.
class DataFolder {
public:
    // The one connection text the interface opens its database with: the
    // scheme, then the file's name in this folder.
    static constexpr std::string_view kConnectionScheme = "sqlite:";
    static constexpr std::string_view kDatabaseConnection = "sqlite:tarnwick.db";
    static constexpr std::string_view kDatabaseFile = kDatabaseConnection.substr(kConnectionScheme.size());
    // What SQLite adds to a database file's name for its companions.
    static constexpr std::string_view kLogSuffix = "-wal";
    static constexpr std::string_view kSharedMemorySuffix = "-shm";

    static constexpr std::string_view kAttachmentStoreFile = "attachments.db";
    static constexpr std::string_view kBackupsFolder = "backups";
    static constexpr std::string_view kWebViewFolder = "webview";
    // In the web view folder, where the web view keeps them apart: its
    // storage, its cache and the window's zoom level.
    static constexpr std::string_view kWebStorageFolder = "data";
    static constexpr std::string_view kWebCacheFolder = "cache";
    static constexpr std::string_view kZoomLevelFile = "zoom-level";

    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path database_file() const { return root_ / kDatabaseFile; }
    std::filesystem::path attachment_store() const { return root_ / kAttachmentStoreFile; }
    std::filesystem::path backups_folder() const { return root_ / kBackupsFolder; }
    std::filesystem::path attachment_store_backup() const { return backups_folder() / kAttachmentStoreFile; }
    std::filesystem::path webview_folder() const { return root_ / kWebViewFolder; }

    // "tarnwick-<seconds>.db": a start-up snapshot in the backups folder.
    static std::string snapshot_name(std::int64_t seconds);
    // Whether a name in the backups folder counts as a snapshot: "tarnwick-*.db",
    // and valid UTF-8 (any other name cannot be shown as text, so it never counts).
    static bool is_snapshot_name(const std::string& name);
    // The seconds a snapshot's name begins with, if it begins with any.
    static std::optional<std::int64_t> snapshot_seconds(const std::string& name);
    // The names a restore and a recovery keep the replaced file under, before
    // the suffix (a number goes between when the name is taken).
    static std::string before_restore_stem(std::int64_t seconds);
    static std::string damaged_stem(std::int64_t seconds);
    static constexpr std::string_view kDatabaseSuffix = ".db";

    // ".tarnwick-<seconds>-<process id>-<purpose>.partial": a file written and
    // then renamed into place. The process id tells a killed run's leftovers
    // from a running one's; the leading dot keeps it out of the snapshots.
    static std::string scratch_name(std::int64_t seconds, std::int64_t process_id, std::string_view purpose);
    // The process that named a scratch file, or 0 when the name is not one.
    static std::int64_t scratch_owner(const std::string& name);

private:
    std::filesystem::path root_;
};

// The seconds the names carry: whole seconds since 1970, 0 for a clock set before it.
std::int64_t whole_seconds_since_epoch(std::chrono::system_clock::time_point now);

}  // namespace tessary::host
