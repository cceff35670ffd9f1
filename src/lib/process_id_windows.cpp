/*
 * Reports this process's id and probes others through a handle and their exit code.
 */
#include <windows.h>

#include "process_id.hpp"

namespace tessary::host {

std::int64_t current_process_id() { return ::GetCurrentProcessId(); }

bool process_is_running(std::int64_t id) {
    if (id <= 0 || id > 0xffffffff) return true;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    // An ended process can still be opened while another handle to it remains, so the exit code
    // decides.
    DWORD exit_code = 0;
    const BOOL known = ::GetExitCodeProcess(process, &exit_code);
    ::CloseHandle(process);
    return !known || exit_code == STILL_ACTIVE;
}

}  // namespace tessary::host
