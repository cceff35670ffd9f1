#pragma once

#include <string_view>

namespace tessary::host {

// The label of the one window; the permission set is granted to it alone.
inline constexpr std::string_view kMainWindowLabel = "main";

// True when the window may run the command. Fixed at build time.
bool is_granted(std::string_view window_label, std::string_view command);

// True for the addresses the opener may hand to the desktop:
// http://*, https://* , mailto:* and tel:*.
bool is_openable_url(std::string_view url);

}  // namespace tessary::host
