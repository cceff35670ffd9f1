/*
 * Turns suggested names and document titles into plain file names, claims a free one on disk and
 * finds the default folders. Download and print names both pass through download_file_name();
 * reserve_download_file() numbers the cleaned name until an exclusive create succeeds.
 */
#include "download_names.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "identity.hpp"

namespace tessary::platform::gtk {
namespace {

// Leaves room for " (NNNN)" within the usual 255-byte name limit.
constexpr std::size_t kMaxNameBytes = 200;
// Attempts run from 0 to 9999, so the longest suffix, " (9999)", adds 7 bytes: 200 + 7 stays below
// 255.
constexpr int kMaxAttempts = 10000;

// The view need not end in a null byte, so exactly four bytes are compared; ".TAR" matches too.
bool ends_with_tar(std::string_view stem) {
    if (stem.size() < 4) return false;
    const std::string_view tail = stem.substr(stem.size() - 4);
    return g_ascii_strncasecmp(tail.data(), ".tar", 4) == 0;
}

// Splits "report.csv" into "report" and ".csv"; "logs.tar.gz" keeps ".tar.gz".
std::pair<std::string, std::string> split_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, ""};
    std::string_view stem(name.data(), dot);
    std::size_t cut = dot;
    // In "logs.tar.gz" the last dot is at 8, so the cut falls at 4. The size check keeps ".tar.gz"
    // from being left with an empty stem.
    if (ends_with_tar(stem) && stem.size() > 4) cut = dot - 4;
    return {name.substr(0, cut), name.substr(cut)};
}

// Cuts `text` to at most `bytes` without splitting a UTF-8 sequence.
std::string truncate_utf8(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte dropped. While it is a continuation byte the cut moves back to
    // the lead byte, which goes as well: "aé" cut to 2 bytes becomes "a".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string download_file_name(std::string_view suggested) {
    const auto slash = suggested.find_last_of('/');
    if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
    std::string name;
    for (const char c : suggested) {
        // The cast keeps UTF-8 bytes from 0x80 up, which would be negative and dropped where char
        // is signed.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name.push_back(c);
    }
    name = trim(name);
    if (name.empty() || name == "." || name == "..") return "download";
    // A leading dot would hide the file from the user.
    if (name.front() == '.') name.front() = '_';
    if (name.size() > kMaxNameBytes) {
        auto [stem, extension] = split_extension(name);
        // An ending over 100 bytes is dropped, which also keeps the subtraction below from
        // wrapping around. With ".csv" the stem may take 196 bytes.
        if (extension.size() > kMaxNameBytes / 2) extension.clear();
        name = truncate_utf8(stem, kMaxNameBytes - extension.size()) + extension;
    }
    return name;
}

std::filesystem::path reserve_download_file(const std::filesystem::path& directory, std::string_view suggested) {
    std::filesystem::create_directories(directory);
    const std::string name = download_file_name(suggested);
    const auto [stem, extension] = split_extension(name);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::string candidate =
            attempt == 0 ? name : stem + " (" + std::to_string(attempt) + ")" + extension;
        const std::filesystem::path path = directory / candidate;
        // O_EXCL makes the test for an existing file and its creation one step.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another attempt; other errors are reported at once.
        if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "cannot create " + path.string());
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists), "no free name for " + name);
}

std::filesystem::path default_downloads_directory() {
    if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); xdg != nullptr && *xdg != '\0') {
        return xdg;
    }
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

// Slashes are replaced here because download_file_name() would keep only what follows the last
// one: "FY2024/25" gives "FY2024-25.pdf".
std::string print_file_name(std::string_view title) {
    std::string name;
    for (const char c : title) {
        // A date range or "2024/25" in a title names no folder.
        if (c == '/') {
            name.push_back('-');
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            name.push_back(c);
        }
    }
    name = trim(name);
    // Checked before ".pdf" is added, since ".pdf" alone would come out as "_pdf".
    if (name.empty()) name = tessary::host::kProductName;
    return download_file_name(name + ".pdf");
}

std::filesystem::path default_documents_directory() {
    if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); xdg != nullptr && *xdg != '\0') {
        return xdg;
    }
    return g_get_home_dir();
}

}  // namespace tessary::platform::gtk
