/*
 * Takes a command and its origin to one outcome: checks the origin and the grant, finds the table
 * entry and runs its handler on the shared services. A command runs on the calling thread, on the
 * worker pool with a callback, or through a quick handler that may decline. The grant is checked
 * before the lookup, so a command that is not granted is refused whether or not it exists.
 */
#include "command_router.hpp"

#include <algorithm>
#include <asio/post.hpp>
#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "permissions.hpp"

namespace tessary::host {
namespace {

using nlohmann::json;

// Error texts cross the bridge as one line.
std::string one_line(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Runs a handler: its answer, or its failure as one line of error text.
template <typename Handler>
std::optional<CommandOutcome> outcome_of(std::string_view command, Handler&& handler) {
    try {
        std::optional<std::string> payload = handler();
        // An empty answer means the handler declined, which is neither success nor failure.
        if (!payload) return std::nullopt;
        return CommandOutcome{true, std::move(*payload)};
    } catch (const std::exception& error) {
        return CommandOutcome{false, one_line(error.what())};
    } catch (...) {
        return CommandOutcome{false, "command " + std::string(command) + " failed"};
    }
}

}  // namespace

// `services` is read for own_attachments_ before being moved into services_, so that member must
// be declared first: members initialise in declaration order, not in the order written here.
CommandRouter::CommandRouter(Services services, std::size_t worker_threads)
    : own_attachments_(services.attachments == nullptr ? std::make_unique<Attachments>(services.bridge, services.opener)
                                                       : nullptr),
      services_(std::move(services)),
      workers_(worker_threads) {
    if (own_attachments_) services_.attachments = own_attachments_.get();
    // Waits for the body because it needs services_.attachments, which by now points to the
    // caller's object or to the router's own.
    if (services_.evidence_export == nullptr) {
        own_export_ = std::make_unique<EvidenceExport>(*services_.attachments, services_.downloads_directory,
                                                       services_.page_printer);
        services_.evidence_export = own_export_.get();
    }
}

CommandRouter::~CommandRouter() { shut_down(); }

// Waits for the posted commands to finish. They use this router and its services, so the
// destructor calls it while the members still exist.
void CommandRouter::shut_down() { workers_.join(); }

std::optional<CommandOutcome> CommandRouter::refusal(std::string_view command, const CommandOrigin& origin) const {
    if (!origin.from_embedded_content) {
        return CommandOutcome{false, "command " + std::string(command) + " refused: the request is not from the application's content"};
    }
    if (!is_granted(origin.window_label, origin.caller, command)) {
        return CommandOutcome{false, std::string(command) + " not allowed on window " + origin.window_label};
    }
    return std::nullopt;
}

CommandOutcome CommandRouter::run(std::string_view command, const json& args, const CommandOrigin& origin) {
    if (std::optional<CommandOutcome> refused = refusal(command, origin)) return *refused;
    const CommandEntry* entry = find_command(command);
    if (entry == nullptr) return {false, "command " + std::string(command) + " not found"};
    // The answer is wrapped in an optional that is never empty, so the outcome can be
    // dereferenced.
    return *outcome_of(command, [&] { return std::optional(entry->handler(services_, args)); });
}

// No value means nothing was decided here: the command is unknown, has no quick handler, or its
// quick handler declined. A refusal is a final outcome.
std::optional<CommandOutcome> CommandRouter::run_if_quick(std::string_view command, const json& args,
                                                         const CommandOrigin& origin) {
    if (std::optional<CommandOutcome> refused = refusal(command, origin)) return refused;
    const CommandEntry* entry = find_command(command);
    if (entry == nullptr || entry->quick == nullptr) return std::nullopt;
    return outcome_of(command, [&] { return entry->quick(services_, args); });
}

void CommandRouter::dispatch(std::string command, json args, CommandOrigin origin,
                             std::function<void(CommandOutcome)> done) {
    // The task owns its command, arguments and origin, so they outlive this call. `done` runs on a
    // worker thread, for refusals too.
    asio::post(workers_, [this, command = std::move(command), args = std::move(args), origin = std::move(origin),
                          done = std::move(done)] { done(run(command, args, origin)); });
}

}  // namespace tessary::host
