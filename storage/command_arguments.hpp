#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

// Reading a command's JSON arguments, for the database bridge and every host
// command alike. A missing or mistyped argument throws ArgumentError, worded
// "invalid args `name` for command `command`: …", which goes back to the page.
namespace tessary::storage {

class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const nlohmann::json& arg(const nlohmann::json& args, const char* name, const char* command);
const std::string& string_arg(const nlohmann::json& args, const char* name, const char* command);
// A whole number from `least` to `most`, however the JSON holds it.
std::int64_t integer_arg(const nlohmann::json& args, const char* name, const char* command, std::int64_t least,
                         std::int64_t most);
// A list that may be left out: absent or null reads as an empty list.
const nlohmann::json& optional_list_arg(const nlohmann::json& args, const char* name, const char* command);

}  // namespace tessary::storage
