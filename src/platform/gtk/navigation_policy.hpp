#pragma once

#include <webkit2/webkit2.h>

#include "opener.hpp"

namespace tessary::platform::gtk {

// Keeps the view on our own content: a navigation or new window to any other
// address is refused, and web, mail and telephone addresses go to `opener`.
// It is called on a thread of its own, so it must live as long as the
// program. No second window is ever made.
void keep_navigation_in_app(WebKitWebView* view, host::Opener& opener);

}  // namespace tessary::platform::gtk
