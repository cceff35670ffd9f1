#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

// Reading a command's arguments. A missing or mistyped argument throws
// std::runtime_error in one wording, which the router hands back to the page.
namespace tessary::host {

const nlohmann::json& arg(const nlohmann::json& args, const char* name, const char* command);
std::string string_arg(const nlohmann::json& args, const char* name, const char* command);
// A whole number from `least` to `most`, however the JSON holds it.
std::int64_t integer_arg(const nlohmann::json& args, const char* name, const char* command, std::int64_t least,
                         std::int64_t most);

}  // namespace tessary::host
