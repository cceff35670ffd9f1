#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "asset_table.hpp"
#include "command_router.hpp"
#include "loopback_http.hpp"

namespace httplib {
class Server;
struct Request;
}

namespace tessary::platform::windows {

// The window's server on 127.0.0.1, at a port the system chooses. The run's
// secret reaches the page once, through a one-time launch address that sets
// it as an HttpOnly, SameSite=Strict cookie; from then on every request must
// carry that cookie, a Host of ours and, when it has one, an Origin of ours.
// The page holds /alive open while it is shown: the program's life follows it.
class AppServer {
public:
    AppServer(host::CommandRouter& router, const host::AssetTable& assets, std::string window_label);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    // Binds 127.0.0.1 on a port of the system's choosing. Throws std::runtime_error.
    void bind();
    // The one-time address that lets a browser in: http://127.0.0.1:PORT/launch/CODE.
    std::string launch_address() const;
    // Serves until stop(); run it on a thread of its own.
    void serve();
    void stop();

    // Blocks until the page, once it came, has been gone for `grace`; or no
    // page came within `first_wait`; or stop() was called.
    enum class Ending { kPageClosed, kNoPageCame, kStopped };
    Ending wait_for_page_to_close(std::chrono::milliseconds grace, std::chrono::milliseconds first_wait);

private:
    std::string refusal(const httplib::Request& request) const;
    void page_opened();
    void page_closed();

    host::CommandRouter& router_;
    const host::AssetTable& assets_;
    const std::string label_;
    const std::string secret_;
    const std::string launch_code_;
    loopback::LoopbackAddress address_;
    std::unique_ptr<httplib::Server> server_;

    mutable std::mutex mutex_;  // the state below
    std::condition_variable changed_;
    bool launched_ = false;  // the one-time address has been used
    int open_pages_ = 0;
    bool page_came_ = false;
    bool stopping_ = false;
};

}  // namespace tessary::platform::windows
