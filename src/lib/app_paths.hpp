#pragma once

#include <filesystem>
#include <optional>

namespace tessary::host {

// The per-user application data directory: the platform's data folder joined
// with the application identifier. On Linux $XDG_DATA_HOME (when absolute),
// else ~/.local/share. Every user of the directory goes through this function,
// so the database, its backups and the path service always agree.
std::optional<std::filesystem::path> app_data_directory();

}  // namespace tessary::host
