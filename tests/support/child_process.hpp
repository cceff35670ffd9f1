#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessary::testing {

// A program a test starts, with pipes to its standard input and output. The
// same on each system: tests that need a second process (a writer killed
// mid-write, a second instance, the test host) start one through this.
class ChildProcess {
public:
    // Runs `program` with `arguments` (UTF-8). Its standard error goes to the
    // test's own unless `quiet`.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool quiet = false);
    // Runs this test executable again as the child role `role` (see TESSARY_CHILD_ROLE).
    static ChildProcess role(const std::string& role, const std::vector<std::string>& arguments = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    std::int64_t id() const { return id_; }
    // Reads exactly `size` bytes of the child's output; false at its end.
    bool read(void* data, std::size_t size);
    // Reads one line of output, without its line break.
    std::string read_line();
    // Ends the child at once, as a crash or a power cut would: no clean-up runs in it.
    void kill();
    // Asks the child to stop: SIGTERM on Linux; on Windows the end of its standard input.
    void request_stop();
    // Waits for the child to end.
    struct Ending {
        bool killed = false;  // ended by kill(), or by a signal
        int exit_code = 0;    // when not killed
    };
    Ending wait();
    // Whether it still runs; once it has ended, wait() returns at once.
    bool running();

private:
    ChildProcess() = default;
    void close_handles();

    std::int64_t id_ = 0;
    std::intptr_t process_ = -1;  // the process handle on Windows; unused elsewhere
    std::intptr_t output_ = -1;   // read end of its standard output
    std::intptr_t input_ = -1;    // write end of its standard input
    bool ended_ = false;
    Ending ending_;
};

// What a child role may do with its parent: send it bytes on standard output.
void send_to_parent(const void* data, std::size_t size);

// Child roles: a test executable run as `<exe> --child ROLE ARGS...` runs the
// role's function instead of the tests; its return value is the exit code.
using ChildRole = std::function<int(const std::vector<std::string>& arguments)>;
bool register_child_role(const std::string& name, ChildRole role);

#define TESSARY_CHILD_ROLE_CAT2(a, b) a##b
#define TESSARY_CHILD_ROLE_CAT(a, b) TESSARY_CHILD_ROLE_CAT2(a, b)
#define TESSARY_CHILD_ROLE(name, arguments)                                                                 \
    static int TESSARY_CHILD_ROLE_CAT(child_role_, __LINE__)(const std::vector<std::string>& arguments);    \
    static const bool TESSARY_CHILD_ROLE_CAT(child_role_registered_, __LINE__) =                             \
        ::tessary::testing::register_child_role(name, &TESSARY_CHILD_ROLE_CAT(child_role_, __LINE__));        \
    static int TESSARY_CHILD_ROLE_CAT(child_role_, __LINE__)(const std::vector<std::string>& arguments)

// The test executable's main: a child role when asked for one, else the tests.
int run_test_main(int argc, char** argv);

// The running test executable.
std::filesystem::path this_executable();

// The process's arguments as UTF-8 (on Windows, from the wide command line).
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace tessary::testing
