#pragma once

#include <string_view>

#include "command_callers.hpp"

namespace tessary::host {

// True when `caller`, from the window `window_label`, may run the command: the
// command table says so. Unknown commands are granted to no one.
bool is_granted(std::string_view window_label, Caller caller, std::string_view command);

}  // namespace tessary::host
