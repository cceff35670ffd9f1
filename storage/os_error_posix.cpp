/*
 * Treats errno values as system error codes, with the standard generic category supplying their
 * messages, and throws them as std::system_error.
 */
#include <cerrno>

#include "os_error.hpp"

namespace tessary::storage {

const std::error_category& os_error_category() { return std::generic_category(); }

void throw_os_error(int code, const std::string& what) { throw std::system_error(code, os_error_category(), what); }

void throw_last_os_error(const std::string& what) { throw_os_error(errno, what); }

}  // namespace tessary::storage
