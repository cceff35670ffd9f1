/*
 * Building blocks for an HTTP service on the local machine: checks of the Host and Origin headers,
 * random tokens, and replies for assets and commands. An asset is looked up by the request's path,
 * and the index page gets the host script inserted first. A command body is parsed, run by the
 * router and answered as a JSON envelope. Served assets and command replies are marked no-store
 * and go out through send_plain.
 */
#include "loopback_http.hpp"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "command_request.hpp"
#include "host_script.hpp"
#include "random_bytes.hpp"

namespace tessary::loopback {
namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool LoopbackAddress::trusted_host(const std::string& host_header) const {
    // The comparison is exact: for port 8080, localhost:8080 matches, but localhost without the
    // port or LOCALHOST:8080 does not.
    const std::string port = ":" + std::to_string(port_);
    return host_header == "127.0.0.1" + port || host_header == "localhost" + port;
}

bool LoopbackAddress::trusted_origin(const std::string& origin) const {
    const std::string port = ":" + std::to_string(port_);
    return origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
}

// An empty result lets the request through. Host must match every time, while Origin is checked
// only when present, since browsers leave it out of some requests.
std::string LoopbackAddress::foreign_request(const httplib::Request& request) const {
    if (!trusted_host(request.get_header_value("Host"))) return "request refused: foreign host";
    if (request.has_header("Origin") && !trusted_origin(request.get_header_value("Origin"))) {
        return "request refused: foreign origin";
    }
    return "";
}

std::string random_token() {
    std::array<unsigned char, 32> bytes{};
    host::fill_random(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    // Two digits per byte, high half first: 0xa7 becomes "a7", and 32 bytes give 64 characters.
    for (const unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0xf];
    }
    return token;
}

bool same_secret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // Differences are gathered over the full length instead of stopping at the first, so the time
    // taken does not tell how many leading characters match.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string with_host_script(const std::string& page, const std::string& script) {
    const std::string tag = "<script>" + script + "</script>";
    // Lowercasing byte by byte keeps the length, so a position found here also fits the original
    // page.
    const std::string lowered = lowercase(page);
    const auto head = lowered.find("<head");
    if (head != std::string::npos) {
        const auto end = page.find('>', head);
        if (end != std::string::npos) return page.substr(0, end + 1) + tag + page.substr(end + 1);
    }
    return tag + page;
}

// The library compresses a body for a client that accepts Brotli, at a
// quality that costs about a second per half megabyte. A body handed over by
// a provider of known length goes out as it is.
void send_plain(httplib::Response& response, std::string body, const std::string& type) {
    if (body.empty()) {
        response.set_content(body, type);
        return;
    }
    // The library reads the body after this function has returned; the provider's shared pointer
    // keeps the bytes alive until then.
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

void serve_asset(const host::AssetTable& assets, const std::string& script, const httplib::Request& request,
                 httplib::Response& response) {
    auto asset = assets.serve(request.path);
    if (!asset) {
        response.status = 404;
        return;
    }
    std::string body = std::move(asset->body);
    // Tests the path the table returned, not the one requested.
    if (asset->path == "/index.html") body = with_host_script(body, script);
    response.set_header("Cache-Control", "no-store");
    send_plain(response, std::move(body), std::string(asset->mime_type));
}

void run_command(host::CommandRouter& router, const std::string& label, host::Caller caller,
                 const httplib::Request& request, httplib::Response& response) {
    host::CommandRequest command;
    try {
        command = host::parse_command_request(request.body);
    } catch (const host::RequestError& error) {
        reply(response, 400, host::reply_envelope(false, error.what()));
        return;
    }
    const host::CommandOutcome outcome =
        router.run(command.command, command.args, host::CommandOrigin{label, true, caller});
    // A command that ran and failed still answers 200, with the failure in the envelope; 400 is
    // kept for a body that could not be parsed.
    reply(response, 200, host::reply_envelope(outcome.ok, outcome.payload));
}

}  // namespace tessary::loopback
