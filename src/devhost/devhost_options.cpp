/*
 * Turns the command line into an Options value, taking the arguments in pairs of name and value.
 * Any problem goes through usage(), which ends the process, so parse_options returns only with a
 * complete result. Defaults that depend on other options are filled in after the loop.
 */
#include "devhost_options.hpp"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>

#include "command_router.hpp"
#include "path_text.hpp"

namespace tessary::devhost {
namespace {

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "tessary-devhost: " << problem << "\nusage: tessary-devhost --data-dir DIR [--downloads-dir DIR] [--port N] [--platform linux|windows]\n";
    std::exit(2);
}

}  // namespace

Options parse_options(int argc, char** argv) {
    Options options;
    options.platform = host::kHostPlatform;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage("missing value for " + arg);
        const std::string value = argv[++i];
        if (arg == "--data-dir") {
            options.data_dir = std::filesystem::absolute(storage::path_from_text(value));
        } else if (arg == "--downloads-dir") {
            options.downloads_dir = std::filesystem::absolute(storage::path_from_text(value));
        } else if (arg == "--port") {
            // from_chars stops at the first character that is no digit, so the end check refuses
            // "80x"; "70000" is read but fails the range.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.port);
            if (error != std::errc{} || end != value.data() + value.size() || options.port < 0 || options.port > 65535) {
                usage("bad port " + value);
            }
        } else if (arg == "--platform") {
            if (value != "linux" && value != "windows") usage("bad platform " + value);
            // options.platform is a view, and value dies with this iteration, so it must point at
            // a literal.
            options.platform = value == "linux" ? "linux" : "windows";
        } else {
            usage("unknown option " + arg);
        }
    }
    if (options.data_dir.empty()) usage("--data-dir is required");
    // Done last, as --data-dir may follow other options.
    if (options.downloads_dir.empty()) options.downloads_dir = options.data_dir / "downloads";
    return options;
}

}  // namespace tessary::devhost
