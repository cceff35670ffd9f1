#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>

namespace tessary::host {

inline constexpr std::size_t kBackupsKept = 10;

// Copies "tarnwick.db" of `data_directory` into its "backups" folder as
// "tarnwick-<seconds since 1970>.db" and prunes the copies so that the ten
// that sort last by name remain. Never fails: a problem is reported as one
// "startup backup skipped: ..." line on `report`, and start-up goes on.
void run_startup_backup(const std::optional<std::filesystem::path>& data_directory,
                        std::chrono::system_clock::time_point now, std::ostream& report);

// The start-up form: the real data directory, the clock and standard error.
void run_startup_backup();

}  // namespace tessary::host
