#pragma once

#include <asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "command_services.hpp"

namespace tessary::host {

// The page's commands: checks each request against the command table and
// its origin, then runs the handler on a worker thread.
class CommandRouter {
public:
    using Services = CommandServices;

    explicit CommandRouter(Services services, std::size_t worker_threads = 4);
    ~CommandRouter();

    CommandRouter(const CommandRouter&) = delete;
    CommandRouter& operator=(const CommandRouter&) = delete;

    // Runs `command` on a worker thread; `done` is called there with the outcome.
    void dispatch(std::string command, nlohmann::json args, CommandOrigin origin,
                  std::function<void(CommandOutcome)> done);

    // Runs `command` on the calling thread. For callers that are already off
    // the window's thread (the test host) and for tests.
    CommandOutcome run(std::string_view command, const nlohmann::json& args, const CommandOrigin& origin);

    // Answers on the calling thread when that needs no waiting: a read that
    // finishes within a couple of milliseconds, or a fact the host knows.
    // None means the command must go through dispatch(), which gives the
    // same answer; the window tries this first to save two thread hops.
    std::optional<CommandOutcome> run_if_quick(std::string_view command, const nlohmann::json& args,
                                               const CommandOrigin& origin);

    // Waits for the commands in flight and stops the workers.
    void shut_down();

private:
    std::optional<CommandOutcome> refusal(std::string_view command, const CommandOrigin& origin) const;

    std::unique_ptr<Attachments> own_attachments_;
    std::unique_ptr<EvidenceExport> own_export_;
    Services services_;
    asio::thread_pool workers_;
};

}  // namespace tessary::host
