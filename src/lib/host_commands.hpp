#pragma once

#include <string_view>

// The names of the page's host commands, written once: the router's table,
// the permission set and the tests all use these.
namespace tessary::host::commands {

inline constexpr std::string_view kSqlLoad = "plugin:sql|load";
inline constexpr std::string_view kSqlExecute = "plugin:sql|execute";
inline constexpr std::string_view kSqlSelect = "plugin:sql|select";
inline constexpr std::string_view kSqlClose = "plugin:sql|close";
inline constexpr std::string_view kOpenUrl = "plugin:opener|open_url";
inline constexpr std::string_view kRevealItemInDir = "plugin:opener|reveal_item_in_dir";
// Never granted, and unknown to the router: the page may not open local files.
inline constexpr std::string_view kOpenPath = "plugin:opener|open_path";
inline constexpr std::string_view kAppVersion = "plugin:app|version";
// "linux" or "windows": the interface words a few things for the system it runs on.
inline constexpr std::string_view kAppPlatform = "plugin:app|platform";
inline constexpr std::string_view kResolveDirectory = "plugin:path|resolve_directory";
inline constexpr std::string_view kPathJoin = "plugin:path|join";
inline constexpr std::string_view kEvidenceDigest = "plugin:evidence|digest";
// The start-up snapshots: named only by their file names, never by a path.
inline constexpr std::string_view kListSnapshots = "plugin:snapshots|list";
inline constexpr std::string_view kRestoreSnapshot = "plugin:snapshots|restore";
// What the integrity check at start found, and the way out of a damaged file.
inline constexpr std::string_view kDatabaseHealth = "plugin:recovery|health";
inline constexpr std::string_view kRecoverFromSnapshot = "plugin:recovery|restore_newest";

}  // namespace tessary::host::commands
