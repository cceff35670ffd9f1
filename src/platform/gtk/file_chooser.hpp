#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <vector>

namespace tessary::platform::gtk {

// For tests: the page's file choosers (an <input type="file"> clicked) are
// answered with these files instead of the system's dialog, and
// "file chooser answered with N files" is written on standard error. Empty
// leaves WebKit's own GTK dialog in place, as the application has it.
void answer_file_choosers(WebKitWebView* view, const std::vector<std::filesystem::path>& files);

}  // namespace tessary::platform::gtk
