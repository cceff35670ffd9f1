#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <thread>

namespace tessary::host {

// How long stored bytes nothing refers to are kept: another instance may be
// between storing a file's bytes and writing the row that refers to them.
inline constexpr std::chrono::seconds kUnreferencedBytesKept = std::chrono::hours(1);

// At start, before anything else touches the attachments: drops the uploads
// of processes that no longer run, and their folders of opened copies.
void clear_abandoned_attachment_work(const std::filesystem::path& data_directory,
                                     const std::filesystem::path& temporary_folder);

// After the start-up snapshot of the records: removes from the live store
// and its backup (backups/attachments.db) the files that neither the live
// records nor any snapshot kept in backups/ refers to, once they are older
// than kUnreferencedBytesKept. Problems are reported on `report`, one line
// each; start-up goes on.
void collect_attachments(const std::filesystem::path& data_directory, std::chrono::system_clock::time_point now,
                         std::ostream& report);

// Brings backups/attachments.db up to date by copying only the files it
// lacks (ten snapshots of the records share one copy of every file), one file
// at a time, taking turns with a restore's bring_back_attachments. Stops
// between files once `stop` is set. Returns how many files were copied;
// problems are reported on `report`.
std::size_t copy_new_attachments(const std::filesystem::path& data_directory, std::ostream& report,
                                 const std::atomic<bool>* stop = nullptr);

// copy_new_attachments on a thread of its own, started at once: a large batch
// of files attached since the last start is backed up while the window
// already serves. Destroying it stops the copy between two files and waits;
// a file half copied is never kept (each is one transaction).
class AttachmentBackupCopy {
public:
    AttachmentBackupCopy(std::filesystem::path data_directory, std::ostream& report);
    ~AttachmentBackupCopy();

    AttachmentBackupCopy(const AttachmentBackupCopy&) = delete;
    AttachmentBackupCopy& operator=(const AttachmentBackupCopy&) = delete;

    // Waits for the copy to finish.
    void wait();

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// After a snapshot of the records was put in place: copies from
// backups/attachments.db each file the restored records refer to that the
// live store lacks. Returns how many such files could not be brought back.
// Takes turns with a copy running in the background.
std::size_t bring_back_attachments(const std::filesystem::path& data_directory);

}  // namespace tessary::host
