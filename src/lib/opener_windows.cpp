#include <windows.h>
#include <shellapi.h>

#include <stdexcept>

#include "opener.hpp"
#include "path_text.hpp"
#include "os_error.hpp"

namespace tessary::host {
namespace {

// The shell's own handler for the address or folder: the default browser,
// the mail program, Explorer. Nothing is ever run through a command line.
void shell_open(const std::filesystem::path& target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result == SE_ERR_NOASSOC) throw std::runtime_error("no program on this computer is set to open this kind of file");
    if (result <= 32) {
        throw std::runtime_error("failed to open: " + storage::os_error_category().message(static_cast<int>(::GetLastError())));
    }
}

}  // namespace

void DesktopOpener::open_url(const std::string& url) { shell_open(storage::path_from_text(url)); }

void DesktopOpener::reveal(const std::filesystem::path& item) {
    std::error_code error;
    if (!std::filesystem::exists(item, error)) throw std::runtime_error("path does not exist: " + storage::path_text(item));
    shell_open(std::filesystem::is_directory(item, error) ? item : item.parent_path());
}

void DesktopOpener::open_file(const std::filesystem::path& file) {
    if (!file.is_absolute()) throw std::runtime_error("not an absolute path: " + storage::path_text(file));
    shell_open(file);
}

}  // namespace tessary::host
