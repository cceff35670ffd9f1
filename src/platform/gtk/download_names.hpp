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

// The name a print to a file is offered under: the document's title ("Peer
// Review Packet FY2024-FY2026") as a plain file name, with ".pdf". A slash
// becomes a dash rather than a folder; an empty title gives "Brellwick Tessary.pdf".
std::string print_file_name(std::string_view title);

// Where a print to a file goes unless the user picks another folder: the
// XDG documents directory, else the home folder (never the working directory).
std::filesystem::path default_documents_directory();

}  // namespace tessary::platform::gtk
