#pragma once

#include <string>
#include <system_error>

namespace tessary::storage {

// The system's own error numbers, as its file calls report them and as
// sqlite3_system_errno passes them on: errno on Linux, GetLastError on
// Windows. The category's messages are the system's texts, in UTF-8.
const std::error_category& os_error_category();

// Throws std::system_error for `code`, or for the calling thread's last error.
[[noreturn]] void throw_os_error(int code, const std::string& what);
[[noreturn]] void throw_last_os_error(const std::string& what);

}  // namespace tessary::storage
