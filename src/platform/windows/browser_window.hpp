#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "window_shell.hpp"

namespace tessary::platform::windows {

// Microsoft Edge, as the registry's App Paths name it, or nothing.
std::optional<std::filesystem::path> find_edge();

// The command line that starts Edge on `address` in application mode: no
// browser controls, the window's size, and the given browser profile.
std::wstring edge_command_line(const std::filesystem::path& edge, const std::string& address,
                               const WindowSettings& window,
                               const std::optional<std::filesystem::path>& profile_directory);

// Opens `address` in a window of its own: Edge in application mode (no
// browser controls) with the program's own browser profile; without Edge,
// the default browser, after a note saying so. Throws std::runtime_error
// when neither can be started.
void open_browser_window(const std::string& address, const WindowSettings& window,
                         const std::optional<std::filesystem::path>& profile_directory);

}  // namespace tessary::platform::windows
