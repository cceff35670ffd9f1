/*
 * Checks the database file at start, lists the snapshots and puts one back in place of the live
 * file. check_at_start() records damage in damaged_ and problems_, guarded by mutex_, and has the
 * bridge refuse to load the file. That flag then decides the way back: restore_snapshot() works
 * only while it is clear, recover_from_newest() only while it is set, and a successful recovery
 * clears it. Both swap the file inside bridge_.replace_database() and bring the attachments back
 * afterwards. check_then_back_up() fixes the order at start: clean up, check, then back up.
 */
#include "database_recovery.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "attachment_backup.hpp"
#include "data_folder.hpp"
#include "database_error.hpp"
#include "database_restore.hpp"
#include "durable_file.hpp"
#include "file_inspection.hpp"
#include "path_text.hpp"
#include "startup_backup.hpp"

namespace tessary::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kConnection(DataFolder::kDatabaseConnection);

// Gives 0 when the time cannot be read. The file clock may count from another epoch than 1970,
// hence the conversion to system time first.
std::int64_t modified_seconds(const fs::path& file) {
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec) return 0;
    const auto system = std::chrono::file_clock::to_sys(written);
    return whole_seconds_since_epoch(system);
}

json count_or_null(const std::optional<std::int64_t>& count) { return count ? json(*count) : json(nullptr); }

// A copy that is either whole and on disk under `to`, or absent; written as `scratch` first.
void durable_copy(const fs::path& from, const fs::path& to, const fs::path& scratch) {
    std::error_code ec;
    fs::copy_file(from, scratch, fs::copy_options::overwrite_existing, ec);
    if (ec) throw std::system_error(ec, "could not copy " + storage::path_text(from.filename()));
    // Flushed before it is renamed, so that `to` never names a file whose bytes are not yet on
    // disk.
    try {
        storage::flush_file(scratch);
        storage::replace_file(scratch, to);
    } catch (...) {
        // A failed removal is ignored so that the caller gets the error that stopped the copy.
        std::error_code ignored;
        fs::remove(scratch, ignored);
        throw;
    }
}

// A name in `folder` that nothing holds yet: base + suffix, or base-2 + suffix, …
fs::path unused_name(const fs::path& folder, const std::string& base, const std::string& suffix) {
    // The number goes before the suffix, as in "tarnwick-1700000000-before-restore-2.db", so the
    // name still ends in ".db" and counts as a snapshot.
    for (int n = 1;; ++n) {
        fs::path candidate = folder / (n == 1 ? base + suffix : base + "-" + std::to_string(n) + suffix);
        std::error_code ec;
        if (!fs::exists(candidate, ec) && !ec) return candidate;
    }
}

}  // namespace

DatabaseRecovery::DatabaseRecovery(storage::DatabaseBridge& bridge, storage::DataDirectoryResolver data_directory,
                                   Clock clock)
    : bridge_(bridge), data_directory_(std::move(data_directory)), clock_(std::move(clock)) {}

fs::path DatabaseRecovery::directory() const {
    const auto found = data_directory_ ? data_directory_() : std::nullopt;
    if (!found) throw std::runtime_error("No App config path was found!");
    return *found;
}

DatabaseRecovery::StartupState DatabaseRecovery::check_at_start(std::ostream& report) {
    // Having no folder is an ordinary answer here, where directory() would throw: start-up goes on
    // without a database.
    const auto found = data_directory_ ? data_directory_() : std::nullopt;
    if (!found) return StartupState::kNoDatabase;
    const fs::path file = DataFolder(*found).database_file();
    std::error_code ec;
    if (!fs::exists(file, ec)) return StartupState::kNoDatabase;
    try {
        storage::IntegrityReport checked = storage::check_integrity(file, storage::InspectedFile::kLive);
        if (checked.intact) return StartupState::kIntact;
        {
            // Held only while the two fields health() reads are set together, and released before
            // the bridge is called.
            std::lock_guard lock(mutex_);
            damaged_ = true;
            problems_ = checked.problems;
        }
        bridge_.refuse_loading(kConnection, "the database file is damaged and was not opened: " + storage::path_text(file) +
                                                " (" + checked.problems.front() + ")");
        report << "startup integrity check: " << storage::path_text(file) << " is damaged: " << checked.problems.front() << '\n';
        return StartupState::kDamaged;
    } catch (const std::exception& error) {
        // A check that could not run proves no damage: damaged_ is not set, loading is not
        // refused, and check_then_back_up() still goes on to the backup.
        report << "startup integrity check skipped: " << error.what() << '\n';
        return StartupState::kUnchecked;
    }
}

// Sorted by name as text, which matches the order in time as long as the seconds have equally many
// digits. Within one second "tarnwick-1700000000.db" comes before its "-before-restore" neighbour,
// since '.' sorts after '-'. A missing backups folder gives an empty list.
std::vector<DatabaseRecovery::Snapshot> DatabaseRecovery::snapshots_newest_first() const {
    const fs::path folder = DataFolder(directory()).backups_folder();
    std::vector<Snapshot> found;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = storage::path_text(it->path().filename());
        // Kept apart from `ec`, so that an entry whose type cannot be read is left out instead of
        // ending the whole listing.
        std::error_code type_error;
        if (DataFolder::is_snapshot_name(name) && it->is_regular_file(type_error)) found.push_back({it->path(), std::move(name)});
    }
    if (ec) throw std::system_error(ec, "could not list the snapshots");
    // The order the start-up backup keeps them in, newest first.
    std::sort(found.begin(), found.end(), [](const Snapshot& a, const Snapshot& b) { return a.name > b.name; });
    return found;
}

// Checks from the newest down and stops at the first intact one, so older files are not read
// without need. A failure to list the folder still reaches the caller.
std::optional<DatabaseRecovery::Snapshot> DatabaseRecovery::newest_intact_snapshot() const {
    for (const Snapshot& snapshot : snapshots_newest_first()) {
        try {
            if (storage::check_integrity(snapshot.path, storage::InspectedFile::kSnapshot).intact) return snapshot;
        } catch (const storage::DatabaseError&) {
            // Unreadable: not a candidate.
        }
    }
    return std::nullopt;
}

// The time comes from the name, or from the file's modification time when the name has no seconds,
// as in "tarnwick-copy.db". Counts stay null for a snapshot that is not intact or when they were
// not asked for.
json DatabaseRecovery::describe(const Snapshot& snapshot, bool with_counts) const {
    std::error_code ec;
    const auto size = fs::file_size(snapshot.path, ec);
    bool intact = false;
    try {
        // An unreadable file leaves `intact` false, so it is still listed and does not fail the
        // whole answer.
        intact = storage::check_integrity(snapshot.path, storage::InspectedFile::kSnapshot).intact;
    } catch (const storage::DatabaseError&) {
    }
    storage::RecordCounts counts;
    if (intact && with_counts) counts = storage::count_records(snapshot.path);
    return {
        {"name", snapshot.name},
        {"takenAt", DataFolder::snapshot_seconds(snapshot.name).value_or(modified_seconds(snapshot.path))},
        {"sizeBytes", ec ? 0 : size},
        {"intact", intact},
        {"engagements", count_or_null(counts.engagements)},
        {"findings", count_or_null(counts.findings)},
        {"staff", count_or_null(counts.staff)},
    };
}

std::string DatabaseRecovery::health() const {
    bool damaged = false;
    std::vector<std::string> problems;
    {
        // Copied out under the lock and then released, because the integrity checks below read
        // whole files and may take long.
        std::lock_guard lock(mutex_);
        damaged = damaged_;
        problems = problems_;
    }
    json newest = nullptr;
    if (damaged) {
        if (const auto snapshot = newest_intact_snapshot()) newest = describe(*snapshot, true);
    }
    return json{
        {"damaged", damaged},
        {"databasePath", storage::path_text(DataFolder(directory()).database_file())},
        {"problems", problems},
        {"newestIntactSnapshot", newest},
    }
        .dump();
}

std::string DatabaseRecovery::list_snapshots() const {
    json listed = json::array();
    for (const Snapshot& snapshot : snapshots_newest_first()) listed.push_back(describe(snapshot, true));
    // dump() throws on text that is not valid UTF-8; is_snapshot_name() has already kept such
    // names out.
    return listed.dump();
}

std::string DatabaseRecovery::restore_snapshot(const std::string& name) {
    // Held to the end, so a restore and a recovery cannot overlap; health() waits meanwhile.
    std::lock_guard lock(mutex_);
    if (damaged_) throw std::runtime_error("the database file is damaged; restore from the recovery page");
    // Only a name the listing shows: nothing the page sends can point elsewhere.
    const std::vector<Snapshot> snapshots = snapshots_newest_first();
    const auto chosen = std::find_if(snapshots.begin(), snapshots.end(), [&](const Snapshot& s) { return s.name == name; });
    if (chosen == snapshots.end()) throw std::runtime_error("no snapshot named " + name);
    // Checked before anything is replaced. A snapshot that cannot be read at all ends the command
    // with the check's own error.
    if (!storage::check_integrity(chosen->path, storage::InspectedFile::kSnapshot).intact) {
        throw std::runtime_error("the snapshot " + name + " is damaged; it was not restored");
    }

    const std::int64_t seconds = whole_seconds_since_epoch(clock_());
    // Kept beside the snapshots, so the replaced records appear in the listing and can themselves
    // be restored.
    const fs::path kept = unused_name(chosen->path.parent_path(), DataFolder::before_restore_stem(seconds),
                                     std::string(DataFolder::kDatabaseSuffix));
    bridge_.replace_database(kConnection, [&](const fs::path& live) {
        storage::restore_database(live, chosen->path, kept,
                                  chosen->path.parent_path() / scratch_file_name(seconds, "restore"));
    });
    bring_back_attachments_of_restored();
    return json{{"restored", name}, {"keptAs", storage::path_text(kept.filename())}}.dump();
}

void DatabaseRecovery::bring_back_attachments_of_restored() {
    // The records are back whatever happens here: a file that cannot be
    // brought back shows as missing where it is listed.
    try {
        // Inside the try because directory() can throw as well.
        bring_back_attachments(directory());
    } catch (const std::exception&) {
    }
}

std::string DatabaseRecovery::recover_from_newest() {
    std::lock_guard lock(mutex_);
    if (!damaged_) throw std::runtime_error("the database file is not damaged; nothing was restored");
    // Chosen before any file is moved: with no intact snapshot, the damaged file stays where it
    // is.
    const std::optional<Snapshot> snapshot = newest_intact_snapshot();
    if (!snapshot) throw std::runtime_error("no snapshot passes the integrity check; nothing was restored");

    const fs::path folder = directory();
    const std::int64_t seconds = whole_seconds_since_epoch(clock_());
    // Goes in the data folder, not in backups: "tarnwick-damaged-1700000000.db" would pass
    // is_snapshot_name() and be listed as a snapshot there.
    const fs::path kept = unused_name(folder, DataFolder::damaged_stem(seconds), std::string(DataFolder::kDatabaseSuffix));
    bridge_.replace_database(kConnection, [&](const fs::path& live) {
        // The damaged file and its log move aside together, never deleted.
        const auto set_aside = [&](std::string_view companion, const std::string& what) {
            // += appends without a separator, turning "tarnwick.db" into "tarnwick.db-wal". The
            // kept name gets the same ending, so SQLite still finds the log beside the damaged
            // file.
            fs::path from = live;
            from += companion;
            fs::path to = kept;
            to += companion;
            std::error_code ec;
            // A companion that does not exist is normal and skipped; the database file itself gets
            // no such exception.
            if (!companion.empty() && !fs::exists(from, ec)) return;
            try {
                storage::replace_file(from, to);
            } catch (const std::system_error& error) {
                throw std::system_error(error.code(), "could not set the damaged " + what + " aside");
            }
        };
        // All three must be out of the way before the copy takes the live name: SQLite could
        // otherwise apply the damaged file's old log to the restored one.
        set_aside("", "file");
        set_aside(DataFolder::kLogSuffix, "file's wal");
        set_aside(DataFolder::kSharedMemorySuffix, "file's shm");
        durable_copy(snapshot->path, live, folder / scratch_file_name(seconds, "recover"));
        // Checks the file now in place, not the snapshot it came from, so a fault in copying is
        // noticed too.
        const storage::IntegrityReport restored = storage::check_integrity(live, storage::InspectedFile::kLive);
        if (!restored.intact) throw std::runtime_error("the restored file does not pass the integrity check");
    });
    bring_back_attachments_of_restored();
    // Reached only when replace_database() has returned normally; after a throw health() goes on
    // reporting the damage.
    damaged_ = false;
    problems_.clear();
    // The full path, where restore_snapshot() gives only a file name: this file is not in the
    // backups folder the listing shows.
    return json{{"restored", snapshot->name}, {"keptAs", storage::path_text(kept)}}.dump();
}

}  // namespace tessary::host

namespace tessary::host {

void check_then_back_up(DatabaseRecovery& recovery, const std::optional<std::filesystem::path>& data_directory,
                        std::chrono::system_clock::time_point now, std::ostream& report) {
    // Also when the file is damaged and the backup is skipped.
    if (data_directory) {
        remove_stale_scratch_files(*data_directory);
        std::error_code ec;
        const fs::path temporary_folder = fs::temp_directory_path(ec);
        // Without a temporary folder an empty path is passed, and start-up goes on.
        clear_abandoned_attachment_work(*data_directory, ec ? fs::path() : temporary_folder);
    }
    // Only proven damage stops the backup, which would otherwise copy the damaged file; an
    // unchecked or absent database still goes on to run_startup_backup().
    if (recovery.check_at_start(report) == DatabaseRecovery::StartupState::kDamaged) {
        report << "startup backup skipped: the database file is damaged\n";
        return;
    }
    run_startup_backup(data_directory, now, report);
}

}  // namespace tessary::host
