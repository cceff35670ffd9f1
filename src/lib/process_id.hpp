#pragma once

#include <cstdint>

namespace tessary::host {

// This process's id, as the system numbers processes.
std::int64_t current_process_id();

// Whether a process with this id runs now. An id the system cannot answer
// for counts as running: a file it might own is then left alone.
bool process_is_running(std::int64_t id);

}  // namespace tessary::host
