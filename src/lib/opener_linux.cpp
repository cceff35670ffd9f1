#include "opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "path_text.hpp"

extern char** environ;

namespace tessary::host {
namespace {

// Starts `xdg-open target`. Without a desktop session xdg-open may wait until
// the browser it started closes, so it is reaped on a thread of its own and
// never holds the caller (a command worker) meanwhile.
void xdg_open(const std::string& target) {
    std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (error != 0) throw std::runtime_error(std::string("failed to open: ") + std::strerror(error));
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

void DesktopOpener::open_url(const std::string& url) { xdg_open(url); }

void DesktopOpener::reveal(const std::filesystem::path& item) {
    std::error_code error;
    if (!std::filesystem::exists(item, error)) throw std::runtime_error("path does not exist: " + storage::path_text(item));
    const auto folder = std::filesystem::is_directory(item, error) ? item : item.parent_path();
    xdg_open(storage::path_text(folder));
}

void DesktopOpener::open_file(const std::filesystem::path& file) {
    // Absolute, so xdg-open never reads it as an option or an address.
    if (!file.is_absolute()) throw std::runtime_error("not an absolute path: " + storage::path_text(file));
    xdg_open(storage::path_text(file));
}

}  // namespace tessary::host
