#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace tessary::platform::gtk {

// Page zoom from the keyboard, as in a browser: Ctrl + plus (or =) zooms in,
// Ctrl + minus out, Ctrl + 0 back to 100 %. The window takes these keys
// before the page does. With `level_file`, the view starts at the level kept
// there and every change is kept for the next start.
void handle_zoom_keys(GtkWidget* window, WebKitWebView* view, std::optional<std::filesystem::path> level_file);

}  // namespace tessary::platform::gtk
