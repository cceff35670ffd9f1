/*
 * Runs a child program through posix_spawn with a pipe on its standard input and another on its
 * standard output, and learns of its end through waitpid. The system hands out an exit status only
 * once, so wait() and running() both store it in ending_ and set ended_, and later calls answer
 * from there. kill() and request_stop() look at ended_ too, because the id of a collected process
 * may be given to another one.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "child_process.hpp"

extern char** environ;

namespace tessary::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool quiet) {
    int out[2];
    int in[2];
    // O_CLOEXEC keeps the original descriptors out of the child; the copies made by dup2 do not
    // carry the flag. If the child kept a copy of in[1], it would never see the end of its own
    // input.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string path = program.string();
    // These pointers lead into path and arguments, which both outlive the spawn call.
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    output_ = out[0];
    input_ = in[1];
    if (error != 0) {
        // No destructor runs for an object whose constructor throws, so the pipe ends are closed
        // here.
        close_handles();
        throw std::runtime_error("cannot start " + path);
    }
    id_ = pid;
}

// The source is left as ended and without descriptors, so its destructor neither kills nor closes
// anything.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      output_(std::exchange(other.output_, -1)),
      input_(std::exchange(other.input_, -1)),
      ended_(std::exchange(other.ended_, true)),
      ending_(other.ending_) {}

ChildProcess::~ChildProcess() {
    if (id_ > 0 && !ended_) {
        kill();
        wait();
    }
    close_handles();
}

void ChildProcess::close_handles() {
    if (output_ >= 0) ::close(static_cast<int>(std::exchange(output_, -1)));
    if (input_ >= 0) ::close(static_cast<int>(std::exchange(input_, -1)));
}

bool ChildProcess::read(void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = ::read(static_cast<int>(output_), bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the output, so a short read gives false even when some bytes have
        // arrived.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::kill() {
    if (!ended_) ::kill(static_cast<pid_t>(id_), SIGKILL);
}

void ChildProcess::request_stop() {
    if (!ended_) ::kill(static_cast<pid_t>(id_), SIGTERM);
}

ChildProcess::Ending ChildProcess::wait() {
    if (ended_) return ending_;
    int status = 0;
    while (::waitpid(static_cast<pid_t>(id_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    ending_.killed = WIFSIGNALED(status);
    // A death by signal is reported the way shells do it: SIGKILL is 9, which gives 128 + 9 = 137.
    ending_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ending_;
}

bool ChildProcess::running() {
    if (ended_) return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 at once while the child still runs; otherwise it collects
    // the status, which must be stored as wait() does.
    if (::waitpid(static_cast<pid_t>(id_), &status, WNOHANG) == 0) return true;
    ended_ = true;
    ending_.killed = WIFSIGNALED(status);
    ending_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

void send_to_parent(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + sent, size - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(0);  // the parent has gone: nothing left to do
        sent += static_cast<std::size_t>(n);
    }
}

std::filesystem::path this_executable() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::vector<std::string> utf8_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace tessary::testing
