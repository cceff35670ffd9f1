/*
 * Turns the host's command table into a TypeScript object from script key to command name, plus a
 * type made of those names. Each entry is checked before it is appended and the first bad one
 * throws, so a caller gets the whole text or none. Entries keep the table's order, so reordering
 * the table changes the output too.
 */
#include "command_script.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "command_table.hpp"

namespace tessary::tools {
namespace {

// The empty test must come first, since front() needs a character. With the usual C locale,
// open_file2 passes, while 2files and open-file fail. The unsigned char matters because the cctype
// functions are undefined for negative values.
bool is_identifier(std::string_view key) {
    const auto word = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
    return !key.empty() && !std::isdigit(static_cast<unsigned char>(key.front())) &&
           std::all_of(key.begin(), key.end(), word);
}

// Command names go between single quotes as they stand.
bool is_plain_name(std::string_view name) {
    // Accepts 0x21 to 0x7e except the quote and the backslash, so no name needs escaping.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return c > 0x20 && c < 0x7f && c != '\'' && c != '\\';
    });
}

}  // namespace

std::string host_commands_typescript() {
    std::string out =
        "// Generated from the host's command table, src/lib/command_table.cpp: edit the table, not this file.\n"
        "// Refresh this copy with: cmake --build build --target refresh_interface_scripts\n"
        "// (a test fails while the two differ).\n"
        "\n"
        "// Every command the interface may send to the host, named once.\n"
        "export const hostCommands = {\n";
    for (const host::CommandEntry& command : host::command_table()) {
        // The key is written without quotes, so it has to be a valid identifier by itself.
        if (!is_identifier(command.script_key)) {
            throw std::runtime_error("not a TypeScript key: " + std::string(command.script_key));
        }
        if (!is_plain_name(command.name)) throw std::runtime_error("not a plain name: " + std::string(command.name));
        out.append("  ").append(command.script_key).append(": '").append(command.name).append("',\n");
    }
    out +=
        "} as const;\n"
        "\n"
        "export type HostCommand = (typeof hostCommands)[keyof typeof hostCommands];\n";
    return out;
}

}  // namespace tessary::tools
