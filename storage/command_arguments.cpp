/*
 * Looks up values in a command's JSON object and checks their types, refusing a mismatch with one
 * uniformly worded error. The string and integer readers go through arg(), which refuses a missing
 * key; the list reader does its own lookup because absence is allowed there. Values found are
 * returned by reference into the caller's JSON, except integers, so that JSON must outlive their
 * use.
 */
#include "command_arguments.hpp"

#include <nlohmann/json.hpp>

namespace tessary::storage {
namespace {

ArgumentError invalid(const char* name, const char* command, const std::string& why) {
    return ArgumentError(std::string("invalid args `") + name + "` for command `" + command + "`: " + why);
}

}  // namespace

const nlohmann::json& arg(const nlohmann::json& args, const char* name, const char* command) {
    if (!args.is_object() || !args.contains(name)) throw invalid(name, command, std::string("missing required key ") + name);
    return args.at(name);
}

const std::string& string_arg(const nlohmann::json& args, const char* name, const char* command) {
    const nlohmann::json& value = arg(args, name, command);
    if (!value.is_string()) throw invalid(name, command, "expected a string");
    return value.get_ref<const std::string&>();
}

std::int64_t integer_arg(const nlohmann::json& args, const char* name, const char* command, std::int64_t least,
                         std::int64_t most) {
    const nlohmann::json& value = arg(args, name, command);
    bool fits = false;
    std::int64_t number = 0;
    // Tested first because is_number_integer() is also true for unsigned values. Comparing before
    // the cast keeps 2^63 and above from turning negative. For a range of 1 to 100, 250 fails
    // here, while 0 fits and is caught by `least` below.
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        fits = unsigned_value <= static_cast<std::uint64_t>(most);
        number = fits ? static_cast<std::int64_t>(unsigned_value) : 0;
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
        fits = true;
    }
    // A floating-point value, even 2.0, arrives with `fits` still false and is refused.
    if (!fits || number < least || number > most) {
        throw invalid(name, command,
                      "expected a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return number;
}

const nlohmann::json& optional_list_arg(const nlohmann::json& args, const char* name, const char* command) {
    // Static, so the reference returned for an absent list stays valid after the call.
    static const nlohmann::json kNone = nlohmann::json::array();
    if (!args.is_object() || !args.contains(name) || args.at(name).is_null()) return kNone;
    if (!args.at(name).is_array()) throw invalid(name, command, "expected a list");
    return args.at(name);
}

}  // namespace tessary::storage
