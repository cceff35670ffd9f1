/*
 * Pairs the path of each generated file with the function that makes its text, in one list built
 * on the first call and shared by later ones.
 */
#include "interface_scripts.hpp"

#include "attachment_script.hpp"
#include "command_script.hpp"

namespace tessary::tools {

const std::vector<InterfaceScript>& interface_scripts() {
    static const std::vector<InterfaceScript> scripts = {
        {"ui/client/host-commands.ts", &host_commands_typescript},
        {"ui/client/records/attachment-kinds.ts", &attachment_kinds_typescript},
    };
    return scripts;
}

}  // namespace tessary::tools
