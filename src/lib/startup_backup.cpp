#include "startup_backup.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app_paths.hpp"
#include "attachment_backup.hpp"
#include "connection.hpp"
#include "data_folder.hpp"
#include "database_error.hpp"
#include "durable_file.hpp"
#include "online_backup.hpp"
#include "path_text.hpp"
#include "process_id.hpp"

namespace tessary::host {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kSourceBusyTimeout{5'000};

// The outcome of one step: empty on success, else the text for the report.
using Failure = std::optional<std::string>;

// Removes the scratch file unless it was renamed into place.
class ScratchFile {
public:
    explicit ScratchFile(fs::path path) : path_(std::move(path)) {}
    ~ScratchFile() {
        if (!keep_) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const fs::path& path() const { return path_; }
    void release() { keep_ = true; }

private:
    fs::path path_;
    bool keep_ = false;
};

// Creates the scratch file ourselves so that a refused folder yields the
// system's own error text rather than SQLite's generic one. Its leading dot
// keeps it out of the counted copies.
Failure create_scratch(const fs::path& folder, std::int64_t seconds, std::optional<ScratchFile>& scratch) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path candidate = folder / scratch_file_name(seconds, std::to_string(attempt));
        try {
            // A leftover from a crashed run may hold the name; try the next one.
            if (!storage::create_new_file(candidate)) continue;
        } catch (const std::system_error& error) {
            return error.code().message();
        }
        scratch.emplace(std::move(candidate));
        return std::nullopt;
    }
    return std::string("every scratch name is taken");
}

// Codes meaning the source cannot be read as a database at all.
bool is_unreadable_source(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
            return true;
        default:
            return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
    }
}

enum class SnapshotResult { kDone, kSourceUnreadable, kFailed };

// Takes a consistent snapshot through SQLite's online backup, so committed
// changes still in the write-ahead log are included and a concurrent writer
// cannot tear the copy. The source is only read.
SnapshotResult snapshot_database(const fs::path& source, const fs::path& destination, std::string& failure) {
    try {
        // Without this, closing the last connection would fold the log into
        // the database file; that is the program's job, not the backup's.
        storage::ConnectionOptions reading;
        reading.busy_timeout = kSourceBusyTimeout;
        reading.statement_cache_capacity = 0;
        reading.checkpoint_on_close = false;
        std::optional<storage::Connection> from;
        try {
            from.emplace(source, reading);
        } catch (const storage::DatabaseError& error) {
            if (is_unreadable_source(error.extended_code())) return SnapshotResult::kSourceUnreadable;
            throw;
        }

        storage::ConnectionOptions writing;
        writing.statement_cache_capacity = 0;
        storage::Connection into(destination, writing);
        // The scratch file is thrown away on any failure, so it needs no journal.
        into.exec("PRAGMA journal_mode = OFF");
        try {
            storage::copy_whole_database(*from, into);
        } catch (const storage::DatabaseError& error) {
            if (is_unreadable_source(error.extended_code())) return SnapshotResult::kSourceUnreadable;
            throw;
        }
        // Closing checks that the copy reached the file.
        into.close();
        return SnapshotResult::kDone;
    } catch (const storage::DatabaseError& error) {
        failure = error.cause();
        return SnapshotResult::kFailed;
    }
}

Failure copy_database(const fs::path& source, const fs::path& folder, std::int64_t seconds) {
    std::optional<ScratchFile> scratch;
    if (Failure failure = create_scratch(folder, seconds, scratch)) return failure;

    std::string failure_text;
    switch (snapshot_database(source, scratch->path(), failure_text)) {
        case SnapshotResult::kDone:
            break;
        case SnapshotResult::kSourceUnreadable:
            // The bytes as they are, so that even a damaged database is kept.
            try {
                storage::copy_file_contents(source, scratch->path());
            } catch (const std::system_error& error) {
                return error.code().message();
            }
            break;
        case SnapshotResult::kFailed:
            return failure_text;
    }

    // The rename replaces a copy from the same second in one step.
    const fs::path target = folder / DataFolder::snapshot_name(seconds);
    try {
        storage::replace_file(scratch->path(), target);
    } catch (const std::system_error& error) {
        return error.code().message();
    }
    scratch->release();
    return std::nullopt;
}

// Files of a process that still runs (a second instance copying right now) are left alone.
void remove_stale_scratch(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::int64_t owner = DataFolder::scratch_owner(storage::path_text(it->path().filename()));
        if (owner <= 0 || owner == current_process_id() || process_is_running(owner)) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

Failure prune_copies(const fs::path& folder) {
    std::vector<fs::path> copies;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (DataFolder::is_snapshot_name(storage::path_text(path.filename()))) copies.push_back(path);
    }
    // An unfinished listing could make a newer copy look like the oldest.
    if (ec) return ec.message();

    std::sort(copies.begin(), copies.end());
    for (std::size_t i = 0; copies.size() - i > kBackupsKept; ++i) {
        std::error_code ignored;
        fs::remove(copies[i], ignored);
    }
    return std::nullopt;
}

Failure run_backup(const fs::path& directory, std::chrono::system_clock::time_point now) {
    const std::int64_t seconds = whole_seconds_since_epoch(now);
    const DataFolder data(directory);
    const fs::path source = data.database_file();

    std::error_code ec;
    const fs::file_status source_status = fs::status(source, ec);
    if (ec || !fs::exists(source_status)) return std::nullopt;  // first start: nothing to keep yet

    const fs::path folder = data.backups_folder();
    fs::create_directories(folder, ec);
    if (ec) return ec.message();
    remove_stale_scratch_files(directory);

    if (Failure failure = copy_database(source, folder, seconds)) return failure;
    return prune_copies(folder);
}

}  // namespace

std::string scratch_file_name(std::int64_t seconds, std::string_view purpose) {
    return DataFolder::scratch_name(seconds, current_process_id(), purpose);
}

void remove_stale_scratch_files(const std::filesystem::path& data_directory) {
    remove_stale_scratch(data_directory);
    remove_stale_scratch(DataFolder(data_directory).backups_folder());
}

void run_startup_backup(const std::optional<std::filesystem::path>& data_directory,
                        std::chrono::system_clock::time_point now, std::ostream& report) {
    if (!data_directory) return;
    Failure failure;
    try {
        failure = run_backup(*data_directory, now);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure) report << "startup backup skipped: " << *failure << '\n';
    // The attached files' bytes no snapshot needs any longer; copying the new
    // ones is left to a background copy (AttachmentBackupCopy).
    collect_attachments(*data_directory, now, report);
}

void run_startup_backup() { run_startup_backup(app_data_directory(), std::chrono::system_clock::now(), std::cerr); }

}  // namespace tessary::host
