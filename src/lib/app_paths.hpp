#pragma once

#include <filesystem>
#include <optional>

namespace tessary::host {

// The per-user application data directory: the platform's data folder joined
// with the application identifier. On Linux $XDG_DATA_HOME (when absolute),
// else ~/.local/share; on Windows the user's roaming AppData folder, as the
// known-folder interface names it. Every user of the directory goes through
// this function, so the database, its backups and the path service always agree.
std::optional<std::filesystem::path> app_data_directory();

// Where `folder` lies on a network share, the share's own name for it
// (\\server\share\...), else nothing. Windows tells a UNC path and a mapped
// network drive; elsewhere the answer is always nothing, and the interface's
// own check of the path's text is the one made.
std::optional<std::filesystem::path> network_location(const std::filesystem::path& folder);

}  // namespace tessary::host
