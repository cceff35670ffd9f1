// tessary-devhost: the application's router, bridge and interface over HTTP on
// 127.0.0.1, for the interface's tests. Never shipped.
//   tessary-devhost --data-dir DIR [--downloads-dir DIR] [--port N] [--platform linux|windows]
// Exports go into --downloads-dir, by default DIR/downloads.
// --platform makes the interface word things for that system, whichever this one is.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "asset_table.hpp"
#include "attachment_backup.hpp"
#include "command_router.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "devhost_server.hpp"
#include "identity.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "recording_opener.hpp"
#include "stop_request.hpp"

namespace {

struct Options {
    std::filesystem::path data_dir;
    std::filesystem::path downloads_dir;
    int port = 0;
    std::string_view platform = tessary::host::kHostPlatform;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "tessary-devhost: " << problem << "\nusage: tessary-devhost --data-dir DIR [--downloads-dir DIR] [--port N] [--platform linux|windows]\n";
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage("missing value for " + arg);
        const std::string value = argv[++i];
        if (arg == "--data-dir") {
            options.data_dir = std::filesystem::absolute(tessary::storage::path_from_text(value));
        } else if (arg == "--downloads-dir") {
            options.downloads_dir = std::filesystem::absolute(tessary::storage::path_from_text(value));
        } else if (arg == "--port") {
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.port);
            if (error != std::errc{} || end != value.data() + value.size() || options.port < 0 || options.port > 65535) {
                usage("bad port " + value);
            }
        } else if (arg == "--platform") {
            if (value != "linux" && value != "windows") usage("bad platform " + value);
            options.platform = value == "linux" ? "linux" : "windows";
        } else {
            usage("unknown option " + arg);
        }
    }
    if (options.data_dir.empty()) usage("--data-dir is required");
    if (options.downloads_dir.empty()) options.downloads_dir = options.data_dir / "downloads";
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessary;
    const Options options = parse(argc, argv);

    // Before any thread starts: on Linux the stop signals are then taken by one
    // thread only, and every other thread runs undisturbed.
    devhost::StopRequest stop_request;

    const auto data_directory = [dir = options.data_dir] { return std::optional(dir); };
    storage::DatabaseBridge bridge(data_directory);
    bridge.register_migrations(std::string(host::kDatabaseConnection), storage::application_migrations());
    host::DatabaseRecovery recovery(bridge, data_directory);
    host::check_then_back_up(recovery, options.data_dir, std::chrono::system_clock::now(), std::cerr);
    // As in the program: the new attached files are backed up while it serves.
    host::AttachmentBackupCopy attachment_copy(options.data_dir, std::cerr);
    devhost::RecordingOpener opener;
    host::CommandRouter::Services services{bridge, data_directory, opener, &recovery, options.platform};
    // A browser shows the page: it prints through its own dialog, never for the host.
    services.downloads_directory = [dir = options.downloads_dir] { return std::optional(dir); };
    host::CommandRouter router(std::move(services));
    const host::AssetTable assets(host::embedded_interface());

    try {
        const std::string token = loopback::random_token();
        devhost::DevHostServer server(router, assets, opener, token);
        devhost::DevHostServer* running = &server;
        const int port = server.bind(options.port);
        std::thread stop_waiter([&stop_request, running] {
            stop_request.wait();
            running->stop();
        });
        stop_waiter.detach();
        std::printf("listening http://127.0.0.1:%d token %s\n", port, token.c_str());
        std::fflush(stdout);
        server.listen();
    } catch (const std::exception& error) {
        std::cerr << "tessary-devhost: " << error.what() << "\n";
        return 1;
    }
    router.shut_down();
    bridge.close_all();
    return 0;
}
