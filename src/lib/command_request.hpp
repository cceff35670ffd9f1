#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessary::host {

// Deeper than any record the interface sends, and shallow enough that every
// recursive walk over the value (copies, dumps, binding) stays far from the
// end of a worker thread's stack.
inline constexpr int kMaxRequestDepth = 64;

// One page command as the transports carry it: {"cmd": name, "args": {...}}.
struct CommandRequest {
    std::string command;
    nlohmann::json args = nlohmann::json::object();
};

// A request that cannot be read; what() is the one-line text for the page.
class RequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a request body. Refuses text that is not JSON (including invalid
// UTF-8 and numbers out of range), nesting beyond kMaxRequestDepth, and a
// body without a command name. Both shells read requests through this.
CommandRequest parse_command_request(std::string_view body);

}  // namespace tessary::host
