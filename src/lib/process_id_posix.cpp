/*
 * Reports this process's id and probes others with signal 0, which delivers nothing.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "process_id.hpp"

namespace tessary::host {

std::int64_t current_process_id() { return ::getpid(); }

bool process_is_running(std::int64_t id) {
    if (id <= 0 || id > 0x7fffffff) return true;
    // EPERM still proves that the process exists.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

}  // namespace tessary::host
