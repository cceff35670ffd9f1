#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace tessary::platform::gtk {

// Answers the page's print command (window.print()) with the system print
// dialog over the view's window, which also offers printing to a PDF file.
// With `pdf` set, for tests, it prints straight into that file without a
// dialog and writes "printed to <path>" on standard error once the file is
// complete.
void handle_print_requests(WebKitWebView* view, const std::optional<std::filesystem::path>& pdf);

}  // namespace tessary::platform::gtk
