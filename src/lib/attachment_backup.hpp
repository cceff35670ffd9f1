#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace tessary::host {

// How long stored bytes nothing refers to are kept: another instance may be
// between storing a file's bytes and writing the row that refers to them.
inline constexpr std::chrono::seconds kUnreferencedBytesKept = std::chrono::hours(1);

// At start, before anything else touches the attachments: drops the uploads
// of processes that no longer run, and their folders of opened copies.
void clear_abandoned_attachment_work(const std::filesystem::path& data_directory,
                                     const std::filesystem::path& temporary_folder);

// After the start-up snapshot of the records: brings backups/attachments.db
// up to date by copying only the files it lacks (ten snapshots of the records
// share one copy of every file), then removes from both stores the files that
// neither the live records nor any snapshot kept in backups/ refers to, once
// they are older than kUnreferencedBytesKept. Problems are reported on
// `report`, one line each; start-up goes on.
void back_up_attachments(const std::filesystem::path& data_directory, std::chrono::system_clock::time_point now,
                         std::ostream& report);

// After a snapshot of the records was put in place: copies from
// backups/attachments.db each file the restored records refer to that the
// live store lacks. Returns how many such files could not be brought back.
std::size_t bring_back_attachments(const std::filesystem::path& data_directory);

}  // namespace tessary::host
