/*
 * Serves the program to a browser page over loopback HTTP and reports when that page has gone. The
 * constructor registers the routes, bind() fixes the port and the address requests are checked
 * against, and serve() then blocks while handling requests, so the calls must come in that order.
 * A browser enters through the launch route, receives the session cookie and is sent on to the
 * root; the other routes ask refusal() first. Handler threads, the waiting thread and stop() share
 * the page count and flags under mutex_, and changed_ wakes the waiters.
 */
#include "app_server.hpp"

#include <httplib.h>

#include <stdexcept>
#include <thread>

#include "host_script.hpp"

namespace tessary::platform::windows {
namespace {

constexpr const char* kCookieName = "tessary_session";
constexpr auto kAlivePing = std::chrono::seconds(1);

// The value of one cookie in a Cookie header, or "".
std::string cookie_value(const std::string& header, const std::string& name) {
    std::size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
        // The last pair has no semicolon after it, so min() turns npos into the header's end. In
        // "a=1; tessary_session=ab" the first pass takes "a=1", and the second skips "; " and
        // returns "ab".
        const std::size_t end = std::min(header.find(';', at), header.size());
        const std::string pair = header.substr(at, end - at);
        if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
        at = end;
    }
    return "";
}

// The page's side of the transport: commands through fetch (the cookie goes
// along by itself), and one event stream held open while the page is shown.
std::string page_transport() {
    // The script is an expression whose value is the sending function. fetch does not reject on an
    // error status, so a 401 or 403 reaches the caller as reply text.
    return R"JS((() => {
    const alive = new EventSource('/alive');
    window.addEventListener('pagehide', () => alive.close());
    return (body) => fetch('/ipc', { method: 'POST', credentials: 'same-origin',
      headers: { 'Content-Type': 'application/json' }, body }).then((response) => response.text());
  })())JS";
}

}  // namespace

AppServer::AppServer(host::CommandRouter& router, const host::AssetTable& assets, std::string window_label)
    : router_(router),
      assets_(assets),
      label_(std::move(window_label)),
      secret_(loopback::random_token()),
      launch_code_(loopback::random_token()),
      server_(std::make_unique<httplib::Server>()) {
    // Each open page holds one worker with its event stream; a few more serve its requests.
    server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_->set_keep_alive_timeout(2);
    server_->set_tcp_nodelay(true);
    const std::string script = host::host_script(page_transport());

    server_->Get(R"(/launch/([0-9a-f]+))", [this](const httplib::Request& request, httplib::Response& response) {
        if (!address_.foreign_request(request).empty()) {
            response.status = 403;
            return;
        }
        {
            // One lock covers both the test and the set, so two requests with the right code
            // cannot both get in. A wrong code leaves launched_ false and does not use up the
            // address.
            std::lock_guard lock(mutex_);
            if (launched_ || !loopback::same_secret(request.matches[1].str(), launch_code_)) {
                response.status = 403;
                response.set_content("This address has been used. Start the program again to open a window.", "text/plain");
                return;
            }
            launched_ = true;
        }
        response.set_header("Set-Cookie", std::string(kCookieName) + "=" + secret_ + "; Path=/; HttpOnly; SameSite=Strict");
        response.set_header("Cache-Control", "no-store");
        // The page ends up at the root, so a reload sends the cookie there instead of asking for
        // the spent launch address.
        response.set_redirect("/", 303);
    });

    server_->Get("/alive", [this](const httplib::Request& request, httplib::Response& response) {
        if (const std::string refused = refusal(request); !refused.empty()) {
            // The status depends on wording: refusal()'s "no session" text gives 401, and a text
            // with another ending gives 403.
            loopback::reply(response, refused.ends_with("session") ? 401 : 403, host::reply_envelope(false, refused));
            return;
        }
        // Counted once per accepted stream; the release callback below takes it back when the
        // response is finished, however it ended.
        page_opened();
        response.set_header("Cache-Control", "no-store");
        response.set_chunked_content_provider(
            "text/event-stream",
            [this](std::size_t, httplib::DataSink& sink) {
                {
                    std::unique_lock lock(mutex_);
                    if (stopping_) return false;
                }
                // A line starting with a colon is a comment in an event stream, so the page sees
                // no event. A failed write is how a vanished page is noticed.
                static const std::string kPing = ": alive\n\n";
                if (!sink.is_writable() || !sink.write(kPing.data(), kPing.size())) return false;
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, kAlivePing, [this] { return stopping_; });
                return !stopping_;
            },
            [this](bool) { page_closed(); });
    });

    server_->Post("/ipc", [this](const httplib::Request& request, httplib::Response& response) {
        if (const std::string refused = refusal(request); !refused.empty()) {
            loopback::reply(response, refused.ends_with("session") ? 401 : 403, host::reply_envelope(false, refused));
            return;
        }
        loopback::run_command(router_, label_, host::Caller::desktop_window, request, response);
    });

    // Handlers are tried in the order of registration, so this catch-all has to come after the
    // other GET routes.
    server_->Get(".*", [this, script](const httplib::Request& request, httplib::Response& response) {
        if (const std::string refused = refusal(request); !refused.empty()) {
            response.status = refused.ends_with("session") ? 401 : 403;
            response.set_content(refused, "text/plain");
            return;
        }
        loopback::serve_asset(assets_, script, request, response);
    });
}

AppServer::~AppServer() { stop(); }

std::string AppServer::refusal(const httplib::Request& request) const {
    if (std::string foreign = address_.foreign_request(request); !foreign.empty()) return foreign;
    if (!loopback::same_secret(cookie_value(request.get_header_value("Cookie"), kCookieName), secret_)) {
        return "request refused: no session";
    }
    return "";
}

void AppServer::bind() {
    const int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    address_ = loopback::LoopbackAddress(port);
}

std::string AppServer::launch_address() const {
    return "http://127.0.0.1:" + std::to_string(address_.port()) + "/launch/" + launch_code_;
}

void AppServer::serve() { server_->listen_after_bind(); }

// The flag is set before the server stops, so that open streams leave their wait and free the
// workers that serve() waits for on its way out.
void AppServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
}

void AppServer::page_opened() {
    {
        std::lock_guard lock(mutex_);
        ++open_pages_;
        // Stays true after the page goes, so a page that opens and closes before the waiter wakes
        // still counts.
        page_came_ = true;
    }
    changed_.notify_all();
}

void AppServer::page_closed() {
    {
        std::lock_guard lock(mutex_);
        --open_pages_;
    }
    changed_.notify_all();
}

AppServer::Ending AppServer::wait_for_page_to_close(std::chrono::milliseconds grace,
                                                    std::chrono::milliseconds first_wait) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, first_wait, [this] { return page_came_ || stopping_; })) return Ending::kNoPageCame;
    // With a grace of 5 seconds, a stream that closes at second 10 and returns at 11 starts
    // another round; if none is back by 15, the page counts as closed.
    for (;;) {
        if (stopping_) return Ending::kStopped;
        changed_.wait(lock, [this] { return open_pages_ == 0 || stopping_; });
        if (stopping_) return Ending::kStopped;
        // A reload closes the stream for a moment; only a page that stays away has closed.
        if (!changed_.wait_for(lock, grace, [this] { return open_pages_ > 0 || stopping_; })) return Ending::kPageClosed;
    }
}

}  // namespace tessary::platform::windows
