#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>

namespace tessary::host {

inline constexpr std::size_t kBackupsKept = 10;
inline constexpr std::string_view kBackupFolderName = "backups";

// Whether a name in the backups folder counts as a snapshot: "tarnwick-*.db".
bool is_counted_copy(const std::string& name);

// Whole seconds since 1970, 0 for a clock set before it.
std::int64_t whole_seconds_since_epoch(std::chrono::system_clock::time_point now);

// Copies "tarnwick.db" of `data_directory` into its "backups" folder as
// "tarnwick-<seconds since 1970>.db" and prunes the copies so that the ten
// that sort last by name remain; then lets go of the attached files no
// snapshot needs (see attachment_backup.hpp; the new ones are backed up by an
// AttachmentBackupCopy once the window serves). Never fails: a problem is reported as one
// "startup backup skipped: ..." line on `report`, and start-up goes on.
void run_startup_backup(const std::optional<std::filesystem::path>& data_directory,
                        std::chrono::system_clock::time_point now, std::ostream& report);

// The start-up form: the real data directory, the clock and standard error.
void run_startup_backup();

// The name of a file written and then renamed into place:
// ".tarnwick-<seconds>-<process id>-<purpose>.partial". The process id lets
// the start-up clean-up tell a killed run's leftovers from a running one's;
// the leading dot keeps it out of the counted copies.
std::string scratch_file_name(std::int64_t seconds, std::string_view purpose);

// Removes the scratch files of processes that no longer run from the data
// folder and its backups folder: a start-up copy, a restore or a recovery
// killed halfway leaves one, up to a whole database, and nothing else would.
void remove_stale_scratch_files(const std::filesystem::path& data_directory);

}  // namespace tessary::host
