/*
 * Runs a child program through CreateProcessW with anonymous pipes on its standard input and
 * output. The process handle stays open until the destructor, so the exit code can still be read
 * after the child has ended; it is then kept in ending_. Handles are stored as integers, with -1
 * for none, so the class declaration needs no Windows types. Closing the child's input is the
 * request to stop, so a child has to watch for that end to honour it.
 */
#include <windows.h>
#include <shellapi.h>

#include <stdexcept>
#include <utility>

#include "child_process.hpp"
#include "path_text.hpp"

namespace tessary::testing {
namespace {

// The exit code kill() gives, so that wait() can tell a kill from an exit.
constexpr UINT kKilledExitCode = 0xDEAD;

HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t value_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Goes through a path because the native text of a path is wide on Windows.
std::wstring wide(const std::string& utf8) { return storage::path_from_text(utf8).native(); }

// One argument quoted as CommandLineToArgvW reads it back.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    // An empty argument needs the quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Backslashes stand for themselves unless a quote follows the run, so each run is counted
    // first and written once it is known what comes after it.
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            // The closing quote comes next, so the run is doubled to keep it from being read as an
            // escaped one: one trailing backslash is written as two.
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            // Doubled, plus one more to escape the quote itself: one backslash before a quote
            // becomes three.
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += *it;
    }
    line += L'"';
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool quiet) {
    // TRUE makes the pipe ends inheritable, which the child needs for its own two. If it inherited
    // in_write as well, closing ours would not end its input and request_stop() would have no
    // effect.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr, in_read = nullptr, in_write = nullptr;
    if (!::CreatePipe(&out_read, &out_write, &inherit, 0) || !::CreatePipe(&in_read, &in_write, &inherit, 0)) {
        throw std::runtime_error("pipe");
    }
    // Our ends stay with us.
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    HANDLE error_to = ::GetStdHandle(STD_ERROR_HANDLE);
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (quiet) {
        // Opened with the same attributes, since the child can only use a handle it inherits.
        nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        error_to = nul;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = error_to;
    std::wstring line;
    append_quoted(line, program.native());
    for (const std::string& argument : arguments) append_quoted(line, wide(argument));
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The TRUE
    // lets inheritable handles pass to the child.
    const BOOL ok = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                     &started);
    ::CloseHandle(out_write);
    ::CloseHandle(in_read);
    if (nul != INVALID_HANDLE_VALUE) ::CloseHandle(nul);
    // Stored before the check, so that close_handles() can release both when the start failed.
    output_ = value_of(out_read);
    input_ = value_of(in_write);
    if (!ok) {
        close_handles();
        throw std::runtime_error("cannot start " + storage::path_text(program));
    }
    ::CloseHandle(started.hThread);
    process_ = value_of(started.hProcess);
    id_ = started.dwProcessId;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      process_(std::exchange(other.process_, -1)),
      output_(std::exchange(other.output_, -1)),
      input_(std::exchange(other.input_, -1)),
      ended_(std::exchange(other.ended_, true)),
      ending_(other.ending_) {}

ChildProcess::~ChildProcess() {
    if (process_ != -1 && !ended_) {
        kill();
        wait();
    }
    close_handles();
    if (process_ != -1) ::CloseHandle(handle_of(std::exchange(process_, -1)));
}

void ChildProcess::close_handles() {
    if (output_ != -1) ::CloseHandle(handle_of(std::exchange(output_, -1)));
    if (input_ != -1) ::CloseHandle(handle_of(std::exchange(input_, -1)));
}

bool ChildProcess::read(void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    for (std::size_t got = 0; got < size;) {
        DWORD n = 0;
        // Once the child's output is closed and the pipe is drained, ReadFile fails, which ends
        // the read with false.
        if (!::ReadFile(handle_of(output_), bytes + got, static_cast<DWORD>(size - got), &n, nullptr) || n == 0) return false;
        got += n;
    }
    return true;
}

void ChildProcess::kill() {
    // TerminateProcess only starts the ending; wait() is what makes sure the child is gone.
    if (!ended_) ::TerminateProcess(handle_of(process_), kKilledExitCode);
}

void ChildProcess::request_stop() {
    if (input_ != -1) ::CloseHandle(handle_of(std::exchange(input_, -1)));
}

ChildProcess::Ending ChildProcess::wait() {
    if (ended_) return ending_;
    ::WaitForSingleObject(handle_of(process_), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(handle_of(process_), &code);
    ended_ = true;
    ending_.killed = code == kKilledExitCode;
    ending_.exit_code = static_cast<int>(code);
    return ending_;
}

bool ChildProcess::running() {
    if (ended_) return false;
    if (::WaitForSingleObject(handle_of(process_), 0) == WAIT_TIMEOUT) return true;
    // The process has ended, so this returns at once and records the ending.
    wait();
    return false;
}

void send_to_parent(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t sent = 0; sent < size;) {
        DWORD n = 0;
        if (!::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes + sent, static_cast<DWORD>(size - sent), &n, nullptr) ||
            n == 0) {
            ::ExitProcess(0);  // the parent has gone: nothing left to do
        }
        sent += n;
    }
}

std::filesystem::path this_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit is cut and gives a length equal to the buffer's size, so only a
        // smaller length is complete. Sizes of 260, 520, 1040 and so on are tried.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::vector<std::string> utf8_arguments(int, char**) {
    int count = 0;
    LPWSTR* wide_arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // The program name stays at index 0, as in argv; run_test_main counts on that when it looks
    // for --child at index 1.
    for (int i = 0; i < count; ++i) arguments.push_back(storage::path_text(std::filesystem::path(wide_arguments[i])));
    ::LocalFree(wide_arguments);
    return arguments;
}

}  // namespace tessary::testing
