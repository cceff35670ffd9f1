/*
 * Sets up the routes in the constructor, then serves them in the order bind, listen, stop.
 * Commands and the opener's record go through refusal(), which checks where a request comes from
 * and then its token; pages and assets need only an accepted Host header. All of these checks use
 * address_, which bind() fills in once the port is known, so it must run before listen().
 */
#include "devhost_server.hpp"

#include <httplib.h>

#include <memory>
#include <stdexcept>

#include "host_script.hpp"

namespace tessary::devhost {

DevHostServer::DevHostServer(host::CommandRouter& router, const host::AssetTable& assets,
                             const RecordingOpener& opener, std::string token)
    : router_(router),
      assets_(assets),
      opener_(opener),
      token_(std::move(token)),
      server_(std::make_unique<httplib::Server>()) {
    // A keep-alive connection holds a worker while it idles; test clients open
    // many at once, so give each its own thread and let idle ones go soon.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_->set_keep_alive_timeout(1);
    server_->set_tcp_nodelay(true);
    // The page's way to send a command: it posts to /ipc with the token in the header that
    // refusal() compares.
    const std::string script = host::host_script(
        "(body) => fetch('/ipc', { method: 'POST', headers: { 'Authorization': 'Bearer " + token_ +
        "', 'Content-Type': 'application/json' }, body }).then((response) => response.text())");

    // Before the catch-all below: the first matching route serves.
    server_->Get("/test/opened", [this](const httplib::Request& request, httplib::Response& response) {
        if (const std::string refused = refusal(request); !refused.empty()) {
            loopback::reply(response, 403, host::reply_envelope(false, refused));
            return;
        }
        loopback::reply(response, 200, host::reply_envelope(true, opener_.record_json()));
    });

    // The script is captured by value because it is local to the constructor, while this handler
    // runs later. No token is asked for, since a browser opening the page has none to send yet.
    server_->Get(".*", [this, script](const httplib::Request& request, httplib::Response& response) {
        if (!address_.trusted_host(request.get_header_value("Host"))) {
            response.status = 403;
            return;
        }
        loopback::serve_asset(assets_, script, request, response);
    });

    server_->Post("/ipc", [this](const httplib::Request& request, httplib::Response& response) {
        if (const std::string refused = refusal(request); !refused.empty()) {
            // The status is read off the wording: a refusal ending in "token" gives 401, any other
            // 403. Rewording the text in refusal() can change the status.
            loopback::reply(response, refused.ends_with("token") ? 401 : 403, host::reply_envelope(false, refused));
            return;
        }
        // The test host stands in for the desktop window, under its label.
        loopback::run_command(router_, std::string(host::kMainWindowLabel), host::Caller::test_host, request,
                              response);
    });
}

// Defined here, where httplib::Server is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
DevHostServer::~DevHostServer() = default;

std::string DevHostServer::refusal(const httplib::Request& request) const {
    if (std::string foreign = address_.foreign_request(request); !foreign.empty()) return foreign;
    if (!loopback::same_secret(request.get_header_value("Authorization"), "Bearer " + token_)) {
        return "request refused: missing or wrong token";
    }
    return "";
}

int DevHostServer::bind(int port) {
    const int bound =
        port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    // A failed bind is -1 on either path, so it ends here and address_ stays unset.
    if (bound <= 0) throw std::runtime_error("cannot bind 127.0.0.1" + (port ? ":" + std::to_string(port) : ""));
    address_ = loopback::LoopbackAddress(bound);
    return bound;
}

bool DevHostServer::listen() { return server_->listen_after_bind(); }

void DevHostServer::stop() { server_->stop(); }

}  // namespace tessary::devhost
