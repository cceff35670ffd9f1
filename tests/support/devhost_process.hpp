#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tessary::testing {

// One running tessary-devhost, stopped with SIGTERM at the end.
class DevHostProcess {
public:
    explicit DevHostProcess(const std::filesystem::path& data_dir) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string dir = data_dir.string();
        std::vector<char*> argv = {const_cast<char*>(TESSARY_DEVHOST_PATH), const_cast<char*>("--data-dir"),
                                   const_cast<char*>(dir.c_str()), nullptr};
        if (posix_spawn(&pid_, TESSARY_DEVHOST_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start the devhost");
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        first_line = line;
        std::smatch match;
        if (std::regex_match(line, match, std::regex(R"(listening http://127\.0\.0\.1:(\d+) token ([0-9a-f]{64}))"))) {
            port = std::stoi(match[1]);
            token = match[2];
        }
    }
    ~DevHostProcess() {
        if (pid_ > 0) stop();
    }
    // False once the process has ended, as a crash would end it.
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = 0;
        return false;
    }
    int stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string first_line;
    std::string token;
    int port = 0;

private:
    pid_t pid_ = 0;
};

}  // namespace tessary::testing
