#include "opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "path_text.hpp"

extern char** environ;

namespace tessary::host {
namespace {

// xdg-open's exit status when it found no program for the target.
constexpr int kNoMethod = 3;
// How long a file's opening is watched for xdg-open giving up. A program it
// starts may keep xdg-open running as long as it is open, so a longer wait
// only means it did start.
constexpr auto kGiveUpWithin = std::chrono::seconds(2);

pid_t start_xdg_open(const std::string& target) {
    std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (error != 0) throw std::runtime_error(std::string("failed to open: ") + std::strerror(error));
    return pid;
}

// Without a desktop session xdg-open may wait until the browser it started
// closes, so it is reaped on a thread of its own and never holds the caller
// (a command worker) meanwhile.
void reap_later(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

void xdg_open(const std::string& target) { reap_later(start_xdg_open(target)); }

// Opens a file and says so when no program took it, rather than leaving
// only xdg-open's line in a log the user never sees.
void xdg_open_file(const std::string& file) {
    const pid_t pid = start_xdg_open(file);
    const auto give_up = std::chrono::steady_clock::now() + kGiveUpWithin;
    while (std::chrono::steady_clock::now() < give_up) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
            if (WIFEXITED(status) && WEXITSTATUS(status) == kNoMethod) {
                throw std::runtime_error("no program on this computer is set to open this kind of file");
            }
            throw std::runtime_error("the program set to open this kind of file could not open it");
        }
        if (ended < 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reap_later(pid);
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
    xdg_open_file(storage::path_text(file));
}

}  // namespace tessary::host
