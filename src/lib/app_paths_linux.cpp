/*
 * Finds the data folder from environment variables, XDG_DATA_HOME first and then HOME, and gives
 * nothing when neither holds an absolute path.
 */
#include "app_paths.hpp"

#include <cstdlib>

#include "identity.hpp"

namespace tessary::host {
namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset.
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;  // the XDG rules ignore relative values
    return path;
}

}  // namespace

std::optional<std::filesystem::path> app_data_directory() {
    // With /srv/data here the folder lies directly under /srv/data; with a relative value such as
    // "data" the next line decides, and HOME=/home/u leads to /home/u/.local/share.
    if (auto data_home = absolute_env("XDG_DATA_HOME")) return *data_home / kAppIdentifier;
    if (auto home = absolute_env("HOME")) return *home / ".local" / "share" / kAppIdentifier;
    return std::nullopt;
}

}  // namespace tessary::host

namespace tessary::host {

std::optional<std::filesystem::path> network_location(const std::filesystem::path&) { return std::nullopt; }

}  // namespace tessary::host
