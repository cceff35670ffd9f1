#include "command_table.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app_paths.hpp"
#include "command_args.hpp"
#include "evidence_digest.hpp"
#include "identity.hpp"
#include "openable_url.hpp"
#include "path_text.hpp"

namespace tessary::host {
namespace {

using nlohmann::json;
using Services = CommandServices;

// The path service's code for the application data folder.
constexpr int kAppDataDirectoryCode = 14;

// A couple of milliseconds on the window's thread is well inside a frame.
constexpr std::chrono::microseconds kQuickBudget{2000};

std::string json_text(const std::string& text) { return json(text).dump(); }

std::string resolve_directory(Services& services, const json& args) {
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

std::string join(Services&, const json& args) {
    const json& paths = arg(args, "paths", "join");
    if (!paths.is_array()) throw std::runtime_error("invalid args `paths` for command `join`: expected a list");
    std::filesystem::path joined;
    for (const json& part : paths) {
        if (!part.is_string()) throw std::runtime_error("invalid args `paths` for command `join`: expected texts");
        joined /= storage::path_from_text(part.get<std::string>());
    }
    return json_text(storage::path_text(joined));
}

std::string version(Services&, const json&) { return json_text(std::string(kVersion)); }

std::string platform(Services& services, const json&) { return json_text(std::string(services.platform)); }

DatabaseRecovery& recovery(Services& services) {
    if (services.recovery == nullptr) throw std::runtime_error("snapshots are not available here");
    return *services.recovery;
}

std::string list_snapshots(Services& services, const json&) { return recovery(services).list_snapshots(); }

std::string restore_snapshot(Services& services, const json& args) {
    return recovery(services).restore_snapshot(string_arg(args, "name", "restore"));
}

std::string database_health(Services& services, const json&) { return recovery(services).health(); }

std::string recover_from_snapshot(Services& services, const json&) { return recovery(services).recover_from_newest(); }

std::string digest(Services&, const json& args) { return json_text(evidence_digest(arg(args, "value", "digest"))); }

std::string open_url(Services& services, const json& args) {
    const std::string url = string_arg(args, "url", "open_url");
    if (args.contains("with") && !args.at("with").is_null()) {
        throw std::runtime_error("opening with a named program is not allowed");
    }
    if (!is_openable_url(url)) throw std::runtime_error("not allowed to open url " + url);
    services.opener.open_url(url);
    return "null";
}

// A read that finishes within the budget on an idle connection.
std::optional<std::string> quick_select(Services& services, const json& args) {
    return services.bridge.select_if_quick(args, kQuickBudget);
}

// A fact the host knows: answered at once, as the worker would.
template <CommandEntry::Handler handler>
std::optional<std::string> at_once(Services& services, const json& args) {
    return handler(services, args);
}

// The page as it runs today: in the desktop window, or in the test host standing in for it.
constexpr Callers kWindow = {Caller::desktop_window, Caller::test_host};

constexpr CommandEntry kCommands[] = {
    {"plugin:sql|load", "loadDatabase", [](Services& s, const json& a) { return s.bridge.load(a); }, nullptr, kWindow},
    {"plugin:sql|execute", "execute", [](Services& s, const json& a) { return s.bridge.execute(a); }, nullptr, kWindow},
    {"plugin:sql|select", "select", [](Services& s, const json& a) { return s.bridge.select(a); }, &quick_select,
     kWindow},
    // Several statements kept whole or not at all.
    {"plugin:sql|transaction", "transaction", [](Services& s, const json& a) { return s.bridge.transaction(a); },
     nullptr, kWindow},
    {"plugin:path|resolve_directory", "resolveDirectory", &resolve_directory, nullptr, kWindow},
    {"plugin:path|join", "joinPaths", &join, nullptr, kWindow},
    {"plugin:app|version", "appVersion", &version, &at_once<&version>, kWindow},
    // "linux" or "windows": the interface words a few things for the system it runs on.
    {"plugin:app|platform", "appPlatform", &platform, &at_once<&platform>, kWindow},
    {"plugin:opener|open_url", "openUrl", &open_url, nullptr, kWindow},
    {"plugin:evidence|digest", "evidenceDigest", &digest, nullptr, kWindow},
    // The start-up snapshots: named only by their file names, never by a path.
    {"plugin:snapshots|list", "listSnapshots", &list_snapshots, nullptr, kWindow},
    {"plugin:snapshots|restore", "restoreSnapshot", &restore_snapshot, nullptr, kWindow},
    // What the integrity check at start found, and the way out of a damaged file.
    {"plugin:recovery|health", "databaseHealth", &database_health, nullptr, kWindow},
    {"plugin:recovery|restore_newest", "recoverFromSnapshot", &recover_from_snapshot, nullptr, kWindow},
    // Files attached to records: stored in pieces, read back in pieces, opened
    // with the desktop's program from a private copy, and checked against their digest.
    {"plugin:attachments|begin", "attachmentsBegin",
     [](Services& s, const json& a) { return s.attachments->begin(a); }, nullptr, kWindow},
    {"plugin:attachments|write", "attachmentsWrite",
     [](Services& s, const json& a) { return s.attachments->write(a); }, nullptr, kWindow},
    {"plugin:attachments|finish", "attachmentsFinish",
     [](Services& s, const json& a) { return s.attachments->finish(a); }, nullptr, kWindow},
    {"plugin:attachments|cancel", "attachmentsCancel",
     [](Services& s, const json& a) { return s.attachments->cancel(a); }, nullptr, kWindow},
    {"plugin:attachments|read", "attachmentsRead",
     [](Services& s, const json& a) { return s.attachments->read(a); }, nullptr, kWindow},
    {"plugin:attachments|open", "attachmentsOpen",
     [](Services& s, const json& a) { return s.attachments->open(a); }, nullptr, kWindow},
    {"plugin:attachments|check", "attachmentsCheck",
     [](Services& s, const json& a) { return s.attachments->check(a); }, nullptr, kWindow},
    // The packet's attached files written into one folder in Downloads, checked as they go.
    {"plugin:attachments|export_begin", "exportBegin",
     [](Services& s, const json& a) { return s.evidence_export->begin(a); }, nullptr, kWindow},
    {"plugin:attachments|export_file", "exportFile",
     [](Services& s, const json& a) { return s.evidence_export->add(a); }, nullptr, kWindow},
    {"plugin:attachments|export_finish", "exportFinish",
     [](Services& s, const json& a) { return s.evidence_export->finish(a); }, nullptr, kWindow},
    {"plugin:attachments|export_cancel", "exportCancel",
     [](Services& s, const json& a) { return s.evidence_export->cancel(a); }, nullptr, kWindow},
};

// A name or key given twice would route one command under another's rights,
// or leave the interface with an object literal that quietly drops one.
constexpr bool each_name_and_key_once() {
    for (auto a = std::begin(kCommands); a != std::end(kCommands); ++a) {
        for (auto b = std::next(a); b != std::end(kCommands); ++b) {
            if (a->name == b->name || a->script_key == b->script_key) return false;
        }
    }
    return true;
}
static_assert(each_name_and_key_once());

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
    const auto found =
        std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandEntry& entry) { return entry.name == name; });
    return found == std::end(kCommands) ? nullptr : &*found;
}

}  // namespace tessary::host
