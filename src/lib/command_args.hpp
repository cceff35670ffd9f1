#pragma once

// Reading a command's arguments: the host's commands use the same reader as
// the database bridge, so a missing or mistyped argument reads the same way.
#include "command_arguments.hpp"

namespace tessary::host {

using storage::arg;
using storage::integer_arg;
using storage::string_arg;

}  // namespace tessary::host
