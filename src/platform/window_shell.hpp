#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "asset_table.hpp"
#include "command_router.hpp"
#include "opener.hpp"
#include "page_printer.hpp"
#include "test_switches.hpp"

namespace tessary::platform {

// The one application window: its identity and size in logical pixels.
struct WindowSettings {
    std::string label = "main";
    std::string title;
    // The desktop's name for the program: the window's class, so a dock
    // groups it with its desktop entry, and its icon's name in the theme.
    // Empty leaves both to the toolkit.
    std::string application_id;
    int width = 1100;
    int height = 700;
    int min_width = 880;
    int min_height = 540;
};

// Everything a window shell needs from the rest of the host. The shell owns
// the window and the web view; all else stays platform-independent.
struct ShellSettings {
    WindowSettings window;
    const host::AssetTable* assets = nullptr;    // served on the application's own scheme
    host::CommandRouter* router = nullptr;       // page commands
    host::Opener* opener = nullptr;              // links that leave the application
    std::function<void()> setup_hook;            // runs once the window exists, before any command
    std::optional<std::filesystem::path> web_data_directory;  // persistent web storage: DataFolder's webview folder
    std::optional<std::filesystem::path> downloads_directory;  // default: user_downloads_directory()
    // Where the shell's web view can print to a file, it lets the host do so through this.
    host::PagePrinter* page_printer = nullptr;
    // What only tests set: printing into a file, chosen files, a driver script.
    host::TestSwitches test;
};

// The user's Downloads folder, as the system names it: the XDG download
// directory on Linux (else ~/Downloads), the Downloads known folder on Windows.
std::filesystem::path user_downloads_directory();

// Runs the window until it is closed. Returns the process exit status: 0 after
// a normal close (also on SIGTERM or SIGINT; on Windows, Ctrl+C), 101 when the
// window shell cannot start, after one fatal line on standard error.
int run_window_shell(const ShellSettings& settings);

}  // namespace tessary::platform
