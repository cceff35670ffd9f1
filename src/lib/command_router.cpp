#include "command_router.hpp"

#include <algorithm>
#include <cstdint>
#include <asio/post.hpp>
#include <map>
#include <nlohmann/json.hpp>

#include "app_paths.hpp"
#include "command_args.hpp"
#include "evidence_digest.hpp"
#include "host_commands.hpp"
#include "identity.hpp"
#include "path_text.hpp"
#include "permissions.hpp"

namespace tessary::host {
namespace {

using nlohmann::json;
using Handler = std::string (*)(CommandRouter::Services&, const json&);

// The path service's code for the application data folder.
constexpr int kAppDataDirectoryCode = 14;

std::string json_text(const std::string& text) { return json(text).dump(); }

std::string resolve_directory(CommandRouter::Services& services, const json& args) {
    const json& directory = arg(args, "directory", "resolve_directory");
    // Compared as the full 64-bit value: narrowed to int, 4294967310 would read as 14.
    const bool is_code = directory.is_number_unsigned()
                             ? directory.get<std::uint64_t>() == std::uint64_t{kAppDataDirectoryCode}
                             : directory.is_number_integer() && directory.get<std::int64_t>() == kAppDataDirectoryCode;
    if (!is_code) {
        throw std::runtime_error("unsupported directory: " + directory.dump());
    }
    const auto path = services.data_directory();
    if (!path) throw std::runtime_error("No App config path was found!");
    // A folder on a network share is named as the share knows it, so that the
    // interface's network warning sees it, a mapped drive letter included.
    return json_text(storage::path_text(network_location(*path).value_or(*path)));
}

std::string join(CommandRouter::Services&, const json& args) {
    const json& paths = arg(args, "paths", "join");
    if (!paths.is_array()) throw std::runtime_error("invalid args `paths` for command `join`: expected a list");
    std::filesystem::path joined;
    for (const json& part : paths) {
        if (!part.is_string()) throw std::runtime_error("invalid args `paths` for command `join`: expected texts");
        joined /= storage::path_from_text(part.get<std::string>());
    }
    return json_text(storage::path_text(joined));
}

std::string version(CommandRouter::Services&, const json&) { return json_text(std::string(kVersion)); }

std::string platform(CommandRouter::Services& services, const json&) { return json_text(std::string(services.platform)); }

DatabaseRecovery& recovery(CommandRouter::Services& services) {
    if (services.recovery == nullptr) throw std::runtime_error("snapshots are not available here");
    return *services.recovery;
}

std::string list_snapshots(CommandRouter::Services& services, const json&) {
    return recovery(services).list_snapshots();
}

std::string restore_snapshot(CommandRouter::Services& services, const json& args) {
    return recovery(services).restore_snapshot(string_arg(args, "name", "restore"));
}

std::string database_health(CommandRouter::Services& services, const json&) { return recovery(services).health(); }

std::string recover_from_snapshot(CommandRouter::Services& services, const json&) {
    return recovery(services).recover_from_newest();
}

std::string digest(CommandRouter::Services&, const json& args) {
    return json_text(evidence_digest(arg(args, "value", "digest")));
}

std::string open_url(CommandRouter::Services& services, const json& args) {
    const std::string url = string_arg(args, "url", "open_url");
    if (args.contains("with") && !args.at("with").is_null()) {
        throw std::runtime_error("opening with a named program is not allowed");
    }
    if (!is_openable_url(url)) throw std::runtime_error("not allowed to open url " + url);
    services.opener.open_url(url);
    return "null";
}

// Every command the host knows, with its handler. Whether a window may run
// it is the permission set's decision (permissions.cpp).
const std::map<std::string_view, Handler>& command_table() {
    static const std::map<std::string_view, Handler> table = {
        {commands::kSqlLoad, [](CommandRouter::Services& s, const json& a) { return s.bridge.load(a); }},
        {commands::kSqlExecute, [](CommandRouter::Services& s, const json& a) { return s.bridge.execute(a); }},
        {commands::kSqlSelect, [](CommandRouter::Services& s, const json& a) { return s.bridge.select(a); }},
        {commands::kSqlClose, [](CommandRouter::Services& s, const json& a) { return s.bridge.close(a); }},
        {commands::kSqlTransaction, [](CommandRouter::Services& s, const json& a) { return s.bridge.transaction(a); }},
        {commands::kResolveDirectory, &resolve_directory},
        {commands::kPathJoin, &join},
        {commands::kAppVersion, &version},
        {commands::kAppPlatform, &platform},
        {commands::kEvidenceDigest, &digest},
        {commands::kListSnapshots, &list_snapshots},
        {commands::kRestoreSnapshot, &restore_snapshot},
        {commands::kDatabaseHealth, &database_health},
        {commands::kRecoverFromSnapshot, &recover_from_snapshot},
        {commands::kOpenUrl, &open_url},
        {commands::kAttachBegin, [](CommandRouter::Services& s, const json& a) { return s.attachments->begin(a); }},
        {commands::kAttachWrite, [](CommandRouter::Services& s, const json& a) { return s.attachments->write(a); }},
        {commands::kAttachFinish, [](CommandRouter::Services& s, const json& a) { return s.attachments->finish(a); }},
        {commands::kAttachCancel, [](CommandRouter::Services& s, const json& a) { return s.attachments->cancel(a); }},
        {commands::kAttachRead, [](CommandRouter::Services& s, const json& a) { return s.attachments->read(a); }},
        {commands::kAttachOpen, [](CommandRouter::Services& s, const json& a) { return s.attachments->open(a); }},
        {commands::kAttachCheck, [](CommandRouter::Services& s, const json& a) { return s.attachments->check(a); }},
        {commands::kExportBegin, [](CommandRouter::Services& s, const json& a) { return s.evidence_export->begin(a); }},
        {commands::kExportFile, [](CommandRouter::Services& s, const json& a) { return s.evidence_export->add(a); }},
        {commands::kExportFinish, [](CommandRouter::Services& s, const json& a) { return s.evidence_export->finish(a); }},
        {commands::kExportCancel, [](CommandRouter::Services& s, const json& a) { return s.evidence_export->cancel(a); }},
    };
    return table;
}

// Error texts cross the bridge as one line.
std::string one_line(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

CommandRouter::CommandRouter(Services services, std::size_t worker_threads)
    : own_attachments_(services.attachments == nullptr ? std::make_unique<Attachments>(services.bridge, services.opener)
                                                       : nullptr),
      services_(std::move(services)),
      workers_(worker_threads) {
    if (own_attachments_) services_.attachments = own_attachments_.get();
    if (services_.evidence_export == nullptr) {
        own_export_ = std::make_unique<EvidenceExport>(*services_.attachments, services_.downloads_directory,
                                                       services_.page_printer);
        services_.evidence_export = own_export_.get();
    }
}

CommandRouter::~CommandRouter() { shut_down(); }

void CommandRouter::shut_down() { workers_.join(); }

std::optional<CommandOutcome> CommandRouter::refusal(std::string_view command, const CommandOrigin& origin) const {
    if (!origin.from_embedded_content) {
        return CommandOutcome{false, "command " + std::string(command) + " refused: the request is not from the application's content"};
    }
    if (!is_granted(origin.window_label, command)) {
        return CommandOutcome{false, std::string(command) + " not allowed on window " + origin.window_label};
    }
    return std::nullopt;
}

CommandOutcome CommandRouter::run(std::string_view command, const json& args, const CommandOrigin& origin) {
    if (std::optional<CommandOutcome> refused = refusal(command, origin)) return *refused;
    const auto entry = command_table().find(command);
    if (entry == command_table().end()) return {false, "command " + std::string(command) + " not found"};
    try {
        return {true, entry->second(services_, args)};
    } catch (const std::exception& error) {
        return {false, one_line(error.what())};
    } catch (...) {
        return {false, "command " + std::string(command) + " failed"};
    }
}

std::optional<CommandOutcome> CommandRouter::run_if_quick(std::string_view command, const json& args,
                                                         const CommandOrigin& origin) {
    // A couple of milliseconds on the window's thread is well inside a frame.
    constexpr std::chrono::microseconds kQuickBudget{2000};
    if (std::optional<CommandOutcome> refused = refusal(command, origin)) return refused;
    if (command == commands::kSqlSelect) {
        std::optional<std::string> rows = services_.bridge.select_if_quick(args, kQuickBudget);
        if (!rows) return std::nullopt;
        return CommandOutcome{true, std::move(*rows)};
    }
    if (command == commands::kAppVersion || command == commands::kAppPlatform) return run(command, args, origin);
    return std::nullopt;
}

void CommandRouter::dispatch(std::string command, json args, CommandOrigin origin,
                             std::function<void(CommandOutcome)> done) {
    asio::post(workers_, [this, command = std::move(command), args = std::move(args), origin = std::move(origin),
                          done = std::move(done)] { done(run(command, args, origin)); });
}

}  // namespace tessary::host
