#pragma once

#include <string>

namespace tessary::tools {

// ui/client/host-commands.ts as the host's command table gives it: every
// command under the key the interface uses for it.
std::string host_commands_typescript();

}  // namespace tessary::tools
