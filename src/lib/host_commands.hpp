#pragma once

#include <string_view>

// The names of the page's host commands, written once: the router's table,
// the permission set and the tests all use these.
namespace tessary::host::commands {

inline constexpr std::string_view kSqlLoad = "plugin:sql|load";
inline constexpr std::string_view kSqlExecute = "plugin:sql|execute";
inline constexpr std::string_view kSqlSelect = "plugin:sql|select";
inline constexpr std::string_view kSqlClose = "plugin:sql|close";
// Several statements kept whole or not at all.
inline constexpr std::string_view kSqlTransaction = "plugin:sql|transaction";
inline constexpr std::string_view kOpenUrl = "plugin:opener|open_url";
// Never granted, and unknown to the router: the page may not open local files,
// nor show a folder it names (the interface never asked to).
inline constexpr std::string_view kOpenPath = "plugin:opener|open_path";
inline constexpr std::string_view kRevealItemInDir = "plugin:opener|reveal_item_in_dir";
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
// Files attached to records: stored in pieces, read back in pieces, opened
// with the desktop's program from a private copy, and checked against their digest.
inline constexpr std::string_view kAttachBegin = "plugin:attachments|begin";
inline constexpr std::string_view kAttachWrite = "plugin:attachments|write";
inline constexpr std::string_view kAttachFinish = "plugin:attachments|finish";
inline constexpr std::string_view kAttachCancel = "plugin:attachments|cancel";
inline constexpr std::string_view kAttachRead = "plugin:attachments|read";
inline constexpr std::string_view kAttachOpen = "plugin:attachments|open";
inline constexpr std::string_view kAttachCheck = "plugin:attachments|check";
// The packet's attached files written into one folder in Downloads, checked as they go.
inline constexpr std::string_view kExportBegin = "plugin:attachments|export_begin";
inline constexpr std::string_view kExportFile = "plugin:attachments|export_file";
inline constexpr std::string_view kExportFinish = "plugin:attachments|export_finish";
inline constexpr std::string_view kExportCancel = "plugin:attachments|export_cancel";

}  // namespace tessary::host::commands
