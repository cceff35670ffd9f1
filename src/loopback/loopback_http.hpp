#pragma once

#include <string>

#include "asset_table.hpp"
#include "command_router.hpp"

namespace httplib {
struct Request;
struct Response;
}

namespace tessary::loopback {

// What the two HTTP faces of the host share, the test host and the Windows
// window: both serve the embedded interface and the command router on
// 127.0.0.1 only, to a caller that shows the run's secret.

// The address a loopback server answers on, and the Host and Origin headers
// a page of its own sends. Anything else is another site or a DNS-rebinding
// name, and is refused.
class LoopbackAddress {
public:
    explicit LoopbackAddress(int port = 0) : port_(port) {}
    int port() const { return port_; }
    bool trusted_host(const std::string& host_header) const;
    bool trusted_origin(const std::string& origin) const;
    // The refusal text for a request whose Host or Origin is not ours, or "".
    std::string foreign_request(const httplib::Request& request) const;

private:
    int port_;
};

// A fresh random secret: 32 bytes from the system's generator, as hex.
std::string random_token();

// Compares in time independent of where the texts differ.
bool same_secret(const std::string& a, const std::string& b);

// index.html with the host script placed before any page script.
std::string with_host_script(const std::string& page, const std::string& script);

// Sends `body` as it is, never compressed: between a browser and a host on the
// same machine compression only costs.
void send_plain(httplib::Response& response, std::string body, const std::string& type);

// A command's reply envelope, never cached.
void reply(httplib::Response& response, int status, const std::string& envelope);

// Serves the embedded file the request names; index.html gets `script`.
void serve_asset(const host::AssetTable& assets, const std::string& script, const httplib::Request& request,
                 httplib::Response& response);

// Runs the command the request's body carries (from the window `label`, sent
// by `caller`) and replies with its envelope.
void run_command(host::CommandRouter& router, const std::string& label, host::Caller caller,
                 const httplib::Request& request, httplib::Response& response);

}  // namespace tessary::loopback
