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
// that sort last by name remain. Never fails: a problem is reported as one
// "startup backup skipped: ..." line on `report`, and start-up goes on.
void run_startup_backup(const std::optional<std::filesystem::path>& data_directory,
                        std::chrono::system_clock::time_point now, std::ostream& report);

// The start-up form: the real data directory, the clock and standard error.
void run_startup_backup();

}  // namespace tessary::host
