#pragma once

#include <filesystem>
#include <string_view>

namespace tessary::devhost {

// The test host's command line:
//   tessary-devhost --data-dir DIR [--downloads-dir DIR] [--port N] [--platform linux|windows]
struct Options {
    std::filesystem::path data_dir;
    // Where exports go: DIR/downloads unless given.
    std::filesystem::path downloads_dir;
    // 0: any free port.
    int port = 0;
    // How the interface words things; the system's own unless given.
    std::string_view platform;
};

// Reads the command line; a bad one ends the process with status 2 and the usage.
Options parse_options(int argc, char** argv);

}  // namespace tessary::devhost
