#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command_services.hpp"

namespace tessary::host {

// One command the page may send: the router runs it, the permission check
// asks who may, and the interface's list of names (ui/client/host-commands.ts)
// is written from it.
struct CommandEntry {
    using Handler = std::string (*)(CommandServices&, const nlohmann::json&);
    // The answer on the calling thread, or none when giving it would mean waiting.
    using QuickHandler = std::optional<std::string> (*)(CommandServices&, const nlohmann::json&);

    // As the page sends it: "plugin:sql|select".
    std::string_view name;
    // The interface's name for it: hostCommands.select.
    std::string_view script_key;
    Handler handler;
    // None: the command always goes to a worker.
    QuickHandler quick;
    Callers callers;
};

// Every command the host knows, in the order the interface lists them.
std::span<const CommandEntry> command_table();

// The command the page names, or null. The opener's local-file commands
// (open_path, reveal_item_in_dir) are deliberately absent: the page may
// neither open a file nor show a folder it names.
const CommandEntry* find_command(std::string_view name);

}  // namespace tessary::host
