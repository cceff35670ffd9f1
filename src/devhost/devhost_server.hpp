#pragma once

#include <memory>
#include <string>

#include "asset_table.hpp"
#include "command_router.hpp"
#include "loopback_http.hpp"
#include "recording_opener.hpp"

namespace httplib {
class Server;
struct Request;
}

namespace tessary::devhost {

// The test host's HTTP face on 127.0.0.1: GET serves the embedded interface
// (with the host object injected into index.html), POST /ipc runs a command
// for a caller that shows the token, and GET /test/opened tells that caller
// what the page asked the opener to open.
class DevHostServer {
public:
    DevHostServer(host::CommandRouter& router, const host::AssetTable& assets, const RecordingOpener& opener,
                  std::string token);
    ~DevHostServer();

    // Binds 127.0.0.1 on `port` (0: any free port) and returns the port.
    int bind(int port);
    // Serves until stop() is called.
    bool listen();
    void stop();

private:
    // The text to refuse a request with, or "" when host, origin and token are right.
    std::string refusal(const httplib::Request& request) const;

    host::CommandRouter& router_;
    const host::AssetTable& assets_;
    const RecordingOpener& opener_;
    const std::string token_;
    loopback::LoopbackAddress address_;
    std::unique_ptr<httplib::Server> server_;
};

}  // namespace tessary::devhost
