#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>

#include "data_folder.hpp"

namespace tessary::host {

inline constexpr std::size_t kBackupsKept = 10;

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

// This process's name for a file written and then renamed into place
// (DataFolder::scratch_name).
std::string scratch_file_name(std::int64_t seconds, std::string_view purpose);

// Removes the scratch files of processes that no longer run from the data
// folder and its backups folder: a start-up copy, a restore or a recovery
// killed halfway leaves one, up to a whole database, and nothing else would.
void remove_stale_scratch_files(const std::filesystem::path& data_directory);

}  // namespace tessary::host
