#include "devhost_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "command_request.hpp"
#include "host_script.hpp"
#include "random_bytes.hpp"

namespace tessary::devhost {
namespace {

using nlohmann::json;

// Compares in time independent of where the texts differ.
bool same_secret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The library compresses a body for a client that accepts Brotli, at a
// quality that costs about a second per half megabyte; between a browser and
// a host on the same machine compression only costs. A body handed over by a
// provider of known length goes out as it is.
void send_plain(httplib::Response& response, std::string body, const std::string& type) {
    if (body.empty()) {
        response.set_content(body, type);
        return;
    }
    auto shared = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(shared->size(), type,
                                  [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      return sink.write(shared->data() + offset, length);
                                  });
}

void reply(httplib::Response& response, int status, const std::string& envelope) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    send_plain(response, envelope, "application/json");
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::string random_token() {
    std::array<unsigned char, 32> bytes{};
    host::fill_random(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0xf];
    }
    return token;
}

std::string with_host_script(const std::string& page, const std::string& script) {
    const std::string tag = "<script>" + script + "</script>";
    const std::string lowered = lowercase(page);
    const auto head = lowered.find("<head");
    if (head != std::string::npos) {
        const auto end = page.find('>', head);
        if (end != std::string::npos) return page.substr(0, end + 1) + tag + page.substr(end + 1);
    }
    return tag + page;
}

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
    const std::string script = host::host_script(
        "(body) => fetch('/ipc', { method: 'POST', headers: { 'Authorization': 'Bearer " + token_ +
        "', 'Content-Type': 'application/json' }, body }).then((response) => response.text())");

    // Before the catch-all below: the first matching route serves.
    server_->Get("/test/opened", [this](const httplib::Request& request, httplib::Response& response) {
        if (const std::string refused = refusal(request); !refused.empty()) {
            reply(response, 403, host::reply_envelope(false, refused));
            return;
        }
        reply(response, 200, host::reply_envelope(true, opener_.record_json()));
    });

    server_->Get(".*", [this, script](const httplib::Request& request, httplib::Response& response) {
        if (!trusted_host(request.get_header_value("Host"))) {
            response.status = 403;
            return;
        }
        auto asset = assets_.serve(request.path);
        if (!asset) {
            response.status = 404;
            return;
        }
        std::string body = std::move(asset->body);
        if (asset->path == "/index.html") body = with_host_script(body, script);
        response.set_header("Cache-Control", "no-store");
        send_plain(response, std::move(body), std::string(asset->mime_type));
    });

    server_->Post("/ipc", [this](const httplib::Request& request, httplib::Response& response) {
        if (const std::string refused = refusal(request); !refused.empty()) {
            reply(response, refused.ends_with("token") ? 401 : 403, host::reply_envelope(false, refused));
            return;
        }
        host::CommandRequest command;
        try {
            command = host::parse_command_request(request.body);
        } catch (const host::RequestError& error) {
            reply(response, 400, host::reply_envelope(false, error.what()));
            return;
        }
        const host::CommandOutcome outcome =
            router_.run(command.command, command.args, host::CommandOrigin{"main", true});
        reply(response, 200, host::reply_envelope(outcome.ok, outcome.payload));
    });
}

DevHostServer::~DevHostServer() = default;

std::string DevHostServer::refusal(const httplib::Request& request) const {
    if (!trusted_host(request.get_header_value("Host"))) return "request refused: foreign host";
    if (request.has_header("Origin") && !trusted_origin(request.get_header_value("Origin"))) {
        return "request refused: foreign origin";
    }
    if (!same_secret(request.get_header_value("Authorization"), "Bearer " + token_)) {
        return "request refused: missing or wrong token";
    }
    return "";
}

bool DevHostServer::trusted_host(const std::string& host_header) const {
    const std::string port = ":" + std::to_string(port_);
    return host_header == "127.0.0.1" + port || host_header == "localhost" + port;
}

bool DevHostServer::trusted_origin(const std::string& origin) const {
    const std::string port = ":" + std::to_string(port_);
    return origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
}

int DevHostServer::bind(int port) {
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1" + (port ? ":" + std::to_string(port) : ""));
    return port_;
}

bool DevHostServer::listen() { return server_->listen_after_bind(); }

void DevHostServer::stop() { server_->stop(); }

}  // namespace tessary::devhost
