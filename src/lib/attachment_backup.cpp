/*
 * Keeps a second store of attached files beside the snapshots of the records, and clears both
 * stores of bytes that nothing needs. New files go from the live store to the backup on a
 * background thread; after a restore, missing files come back the other way, and one mutex makes
 * the two take turns. Collection goes by the digests that the live records and the kept snapshots
 * name, and is given up when reading one of them fails. Start-up work reports or swallows its
 * exceptions, while bring_back_attachments lets them reach its caller.
 */
#include "attachment_backup.hpp"

#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "attachment_store.hpp"
#include "attachments.hpp"
#include "data_folder.hpp"
#include "database_error.hpp"
#include "file_inspection.hpp"
#include "path_text.hpp"
#include "process_id.hpp"

namespace tessary::host {
namespace {

namespace fs = std::filesystem;

fs::path live_store_file(const fs::path& data_directory) { return DataFolder(data_directory).attachment_store(); }

fs::path backup_store_file(const fs::path& data_directory) { return DataFolder(data_directory).attachment_store_backup(); }

bool file_exists(const fs::path& file) {
    std::error_code ec;
    // With an error code, a file that cannot be looked at counts as absent instead of throwing.
    return fs::exists(file, ec);
}

// Every digest a record may still be restored with: the live records' and
// every kept snapshot's. None when any of them cannot be read: what an
// unreadable snapshot refers to is unknown, so nothing may be collected.
std::optional<std::set<std::string>> digests_still_referred_to(const fs::path& data_directory, std::ostream& report) {
    std::set<std::string> keep;
    try {
        const auto live = storage::attachment_digests(DataFolder(data_directory).database_file(), storage::InspectedFile::kLive);
        // Records not yet migrated to know attachments: nothing is known of what they need.
        if (!live) return std::nullopt;
        keep = *live;
    } catch (const std::exception& error) {
        report << "attachments not collected: the records could not be read: " << error.what() << '\n';
        return std::nullopt;
    }
    std::error_code ec;
    for (fs::directory_iterator it(DataFolder(data_directory).backups_folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = storage::path_text(it->path().filename());
        // The backup store lies in this folder too and is no snapshot of the records.
        if (!DataFolder::is_snapshot_name(name)) continue;
        try {
            // A snapshot that gives no set adds nothing to keep, while one that throws ends the
            // whole collection.
            if (const auto digests = storage::attachment_digests(it->path(), storage::InspectedFile::kSnapshot)) {
                keep.insert(digests->begin(), digests->end());
            }
        } catch (const std::exception& error) {
            report << "attachments not collected: the snapshot " << name << " could not be read: " << error.what() << '\n';
            return std::nullopt;
        }
    }
    // An error ends the loop just as the last entry does. Without this check a listing cut short
    // would look complete, and files that only an unseen snapshot refers to could be removed. A
    // backups folder that does not exist is such an error too.
    if (ec) {
        report << "attachments not collected: the snapshots could not be listed: " << ec.message() << '\n';
        return std::nullopt;
    }
    return keep;
}

std::int64_t seconds_of(std::chrono::system_clock::time_point now) { return whole_seconds_since_epoch(now); }

// The background copy and a restore's bring-back write the two stores from
// each other; they take turns, a file at a time for the copy.
std::mutex& store_turns() {
    // One mutex for the whole process; it does not hold back another instance of the program.
    static std::mutex turns;
    return turns;
}

}  // namespace

void clear_abandoned_attachment_work(const fs::path& data_directory, const fs::path& temporary_folder) {
    remove_stale_open_folders(temporary_folder);
    // An upload carries the id of the process that began it. This process counts as running
    // without asking the system.
    const auto owner_running = [](std::int64_t owner) { return owner == current_process_id() || process_is_running(owner); };
    for (const fs::path& file : {live_store_file(data_directory), backup_store_file(data_directory)}) {
        if (!file_exists(file)) continue;
        try {
            storage::AttachmentStore store(file);
            store.remove_abandoned_uploads(owner_running);
            store.close();
        } catch (const std::exception&) {
            // Left for the next start; nothing depends on it now.
        }
    }
}

void collect_attachments(const fs::path& data_directory, std::chrono::system_clock::time_point now,
                         std::ostream& report) {
    const fs::path live_file = live_store_file(data_directory);
    if (!file_exists(live_file)) return;  // nothing ever attached
    try {
        const auto keep = digests_still_referred_to(data_directory, report);
        if (!keep) return;
        // With the clock at second 10,000 the limit is 10,000 - 3,600 = 6,400, so bytes stored at
        // second 7,000 stay even when nothing refers to them yet.
        const std::int64_t stored_before = seconds_of(now) - kUnreferencedBytesKept.count();
        storage::AttachmentStore live(live_file);
        live.collect(*keep, stored_before);
        live.close();
        if (!file_exists(backup_store_file(data_directory))) return;
        storage::AttachmentStore backup(backup_store_file(data_directory));
        // The same set is used for the backup, because a snapshot restored later takes its files
        // from there.
        backup.collect(*keep, stored_before);
        backup.close();
    } catch (const std::exception& error) {
        report << "attachments not collected: " << error.what() << '\n';
    }
}

std::size_t copy_new_attachments(const fs::path& data_directory, std::ostream& report, const std::atomic<bool>* stop) {
    const fs::path live_file = live_store_file(data_directory);
    if (!file_exists(live_file)) return 0;
    // Declared outside the try block, so the files copied before a failure are still counted in
    // the result.
    std::size_t copied = 0;
    try {
        // The backups folder has to exist before the backup store inside it can be opened.
        fs::create_directories(backup_store_file(data_directory).parent_path());
        storage::AttachmentStore live(live_file);
        storage::AttachmentStore backup(backup_store_file(data_directory));
        // Only what the backup lacks is copied, one file at a time in pieces.
        const std::vector<std::string> backed_up = backup.stored_digests();
        const std::set<std::string> have(backed_up.begin(), backed_up.end());
        for (const std::string& digest : live.stored_digests()) {
            // Looked at before each file, so a stop waits for one file at most and not for the
            // rest of the batch.
            if (stop != nullptr && stop->load()) break;
            if (have.contains(digest)) continue;
            // Taken anew for each file and released at the end of the pass, which lets a waiting
            // restore in between two files.
            std::lock_guard turn(store_turns());
            switch (backup.copy_from(live, digest)) {
                case storage::AttachmentStore::Copy::kCopied:
                    ++copied;
                    break;
                case storage::AttachmentStore::Copy::kDamaged:
                    // A damaged file is reported and passed over; the loop goes on with the next
                    // one, and the damaged bytes do not enter the backup.
                    report << "startup backup: the attached file " << digest
                           << " no longer matches its SHA-256 and was not backed up\n";
                    break;
                case storage::AttachmentStore::Copy::kAlreadyHere:
                case storage::AttachmentStore::Copy::kMissing:
                    break;  // a restore brought it, or a collection took it, meanwhile
            }
        }
        backup.close();
        live.close();
    } catch (const std::exception& error) {
        report << "startup backup of attachments skipped: " << error.what() << '\n';
    }
    return copied;
}

// The thread starts in the initialiser and reads stop_, which is declared before thread_ and is
// therefore already built; swapping the two members would break that. The thread writes to
// `report` by reference, so the stream has to outlive this object.
AttachmentBackupCopy::AttachmentBackupCopy(fs::path data_directory, std::ostream& report)
    : thread_([this, data_directory = std::move(data_directory), &report] {
          // The steady clock keeps the measured time right when the system clock is set meanwhile.
          const auto started = std::chrono::steady_clock::now();
          const std::size_t copied = copy_new_attachments(data_directory, report, &stop_);
          if (copied > 0) {
              const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
              report << "startup backup: " << copied << " attached file(s) backed up in " << took.count() << " ms\n";
          }
      }) {}

AttachmentBackupCopy::~AttachmentBackupCopy() {
    // The flag has to be set before the join, or the join would wait for the whole batch.
    stop_ = true;
    wait();
}

void AttachmentBackupCopy::wait() {
    // Joining twice would throw, and a call of wait() followed by the destructor comes here twice.
    if (thread_.joinable()) thread_.join();
}

// Goes through the digests named by the database now in place and fetches those the live store
// lacks. With five needed, three of them in the live store and one of the other two in the backup,
// it returns 1.
std::size_t bring_back_attachments(const fs::path& data_directory) {
    const auto needed = storage::attachment_digests(DataFolder(data_directory).database_file(), storage::InspectedFile::kLive);
    // Records that do not know attachments yet and records without a single one both need nothing,
    // and no store is opened for them.
    if (!needed || needed->empty()) return 0;
    storage::AttachmentStore live(live_store_file(data_directory));
    std::optional<storage::AttachmentStore> backup;
    if (file_exists(backup_store_file(data_directory))) backup.emplace(backup_store_file(data_directory));
    std::size_t missing = 0;
    // Held for the whole loop, unlike in the copy, so the background thread adds nothing to the
    // backup while files are brought back.
    std::lock_guard turn(store_turns());
    for (const std::string& digest : *needed) {
        if (live.size_of(digest)) continue;
        // Having no backup store, a digest the backup lacks and a damaged backup copy all count as
        // missing; the loop still tries the remaining files.
        if (!backup || live.copy_from(*backup, digest) !=
                           storage::AttachmentStore::Copy::kCopied) {
            ++missing;
        }
    }
    return missing;
}

}  // namespace tessary::host
