#include "opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace tessary::host {
namespace {

// Starts `xdg-open target` without waiting for the handler it launches.
void xdg_open(const std::string& target) {
    std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (error != 0) throw std::runtime_error(std::string("failed to open: ") + std::strerror(error));
    // xdg-open returns as soon as it has started the handler; reap it off the caller's path.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("failed to open: xdg-open exited with status " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    }
}

}  // namespace

void DesktopOpener::open_url(const std::string& url) { xdg_open(url); }

void DesktopOpener::reveal(const std::filesystem::path& item) {
    std::error_code error;
    if (!std::filesystem::exists(item, error)) throw std::runtime_error("path does not exist: " + item.string());
    const auto folder = std::filesystem::is_directory(item, error) ? item : item.parent_path();
    xdg_open(folder.string());
}

}  // namespace tessary::host
