#pragma once

#include <string>
#include <string_view>

#include "attachments.hpp"
#include "command_callers.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "evidence_export.hpp"
#include "opener.hpp"

// What a host command is given and answers, shared by the command table and
// the router that runs it.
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

// What the commands work with.
struct CommandServices {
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

}  // namespace tessary::host
