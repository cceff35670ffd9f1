#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessary::platform::gtk {

// A plain file name from the one the page or server suggests: its last path
// component without control characters, never empty, hidden or a dot name.
std::string download_file_name(std::string_view suggested);

// Creates an empty file for a download in `directory`, creating the folder
// when missing, and returns its path. An existing file is never replaced:
// "report.csv" is followed by "report (1).csv", "report (2).csv" and so on.
// Creating the file claims the name, so two downloads at once never share it.
// Throws std::system_error when the folder or file cannot be created.
std::filesystem::path reserve_download_file(const std::filesystem::path& directory, std::string_view suggested);

// The user's Downloads folder: the XDG download directory, else ~/Downloads.
std::filesystem::path default_downloads_directory();

}  // namespace tessary::platform::gtk
