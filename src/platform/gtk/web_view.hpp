#pragma once

#include <webkit2/webkit2.h>

#include "ipc_channel.hpp"
#include "window_shell.hpp"

namespace tessary::platform::gtk {

// The web view with everything it needs: our scheme, persistent web storage,
// downloads, the host object and the navigation rules. Returns a floating
// widget, or nullptr when WebKit cannot make one.
WebKitWebView* create_web_view(const ShellSettings& settings, IpcChannel& channel);

}  // namespace tessary::platform::gtk
