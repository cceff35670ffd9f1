// tessary-devhost: the application's router, bridge and interface over HTTP on
// 127.0.0.1, for the interface's tests. Never shipped.
//   tessary-devhost --data-dir DIR [--downloads-dir DIR] [--port N] [--platform linux|windows]
// Exports go into --downloads-dir, by default DIR/downloads.
// --platform makes the interface word things for that system, whichever this one is.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "application.hpp"
#include "asset_table.hpp"
#include "devhost_options.hpp"
#include "devhost_server.hpp"
#include "recording_opener.hpp"
#include "stop_request.hpp"

int main(int argc, char** argv) {
    using namespace tessary;
    const devhost::Options options = devhost::parse_options(argc, argv);

    // Before any thread starts: on Linux the stop signals are then taken by one
    // thread only, and every other thread runs undisturbed.
    devhost::StopRequest stop_request;

    devhost::RecordingOpener opener;
    // A browser shows the page: it prints through its own dialog, never for the host.
    host::Application application({.opener = opener,
                                   .data_directory = [dir = options.data_dir] { return std::optional(dir); },
                                   .platform = options.platform,
                                   .downloads_directory = [dir = options.downloads_dir] { return std::optional(dir); }});
    // As in the program, before any command; the new attached files are backed up while it serves.
    application.start();
    const host::AssetTable assets(host::embedded_interface());

    try {
        const std::string token = loopback::random_token();
        devhost::DevHostServer server(application.router(), assets, opener, token);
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
    application.stop();
    return 0;
}
