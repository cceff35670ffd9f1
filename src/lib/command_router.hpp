#pragma once

#include <asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "attachments.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "evidence_export.hpp"
#include "opener.hpp"
#include "permissions.hpp"

namespace tessary::host {

// Who is asking: the window's label, whether the request came from our
// embedded content (never from a remote page), and which host carries it.
struct CommandOrigin {
    std::string window_label;
    bool from_embedded_content = false;
    Caller caller = Caller::desktop_window;
};

// The system this build runs on, as the interface is told it.
#ifdef _WIN32
inline constexpr std::string_view kHostPlatform = "windows";
#else
inline constexpr std::string_view kHostPlatform = "linux";
#endif

// The outcome of one command: its JSON result as text, or one line of error text.
struct CommandOutcome {
    bool ok = false;
    std::string payload;
};

// The page's commands: checks each request against the command table and
// its origin, then runs the handler on a worker thread.
class CommandRouter {
public:
    struct Services {
        storage::DatabaseBridge& bridge;
        storage::DataDirectoryResolver data_directory;
        Opener& opener;
        // The snapshot and recovery commands; without it they fail.
        DatabaseRecovery* recovery = nullptr;
        // What the interface is told; the test host can stand in for the other system.
        std::string_view platform = kHostPlatform;
        // The attachment commands; the router makes its own when none is given.
        Attachments* attachments = nullptr;
        // Where an evidence export goes: the user's Downloads folder.
        EvidenceExport::DirectoryResolver downloads_directory{};
        // The window's print to a file, where it has one: the packet's PDF in an export.
        PagePrinter* page_printer = nullptr;
        // The export commands; the router makes its own, from the two above, when none is given.
        EvidenceExport* evidence_export = nullptr;
    };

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
