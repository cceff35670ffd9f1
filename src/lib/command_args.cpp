/*
 * Reads single arguments out of a command's JSON object, throwing an error that names both the
 * argument and the command when one does not fit. The typed readers fetch through the same lookup,
 * so a missing key is reported before any question of type.
 */
#include "command_args.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tessary::host {

// The result refers into `args` and must not outlive it. A key holding null counts as present; the
// typed readers then refuse it by its type.
const nlohmann::json& arg(const nlohmann::json& args, const char* name, const char* command) {
    if (!args.is_object() || !args.contains(name)) {
        throw std::runtime_error(std::string("invalid args `") + name + "` for command `" + command +
                                 "`: missing required key " + name);
    }
    return args.at(name);
}

std::string string_arg(const nlohmann::json& args, const char* name, const char* command) {
    const nlohmann::json& value = arg(args, name, command);
    if (!value.is_string()) {
        throw std::runtime_error(std::string("invalid args `") + name + "` for command `" + command +
                                 "`: expected a string");
    }
    return value.get<std::string>();
}

std::int64_t integer_arg(const nlohmann::json& args, const char* name, const char* command, std::int64_t least,
                         std::int64_t most) {
    const nlohmann::json& value = arg(args, name, command);
    bool fits = false;
    std::int64_t number = 0;
    // Tested first because is_number_integer is also true for unsigned values. The limit is
    // compared before the cast, since a number above the signed range would turn negative. A
    // fraction, even 3.0, matches neither branch and is refused.
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        fits = unsigned_value <= static_cast<std::uint64_t>(most);
        number = fits ? static_cast<std::int64_t>(unsigned_value) : 0;
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
        fits = true;
    }
    if (!fits || number < least || number > most) {
        throw std::runtime_error(std::string("invalid args `") + name + "` for command `" + command +
                                 "`: expected a whole number from " + std::to_string(least) + " to " +
                                 std::to_string(most));
    }
    return number;
}

}  // namespace tessary::host
