#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "page_printer.hpp"

namespace tessary::platform::gtk {

// Answers the page's print command (window.print()) with the system print
// dialog over the view's window, which also offers printing to a PDF file.
// With `pdf` set, for tests, it prints straight into that file without a
// dialog and writes "printed to <path>" on standard error once the file is
// complete.
void handle_print_requests(WebKitWebView* view, const std::optional<std::filesystem::path>& pdf);

// Lets the host print the page the view shows into a PDF file, without a
// dialog (an evidence export's packet). Remove it from `printer` before the
// view goes.
void print_for_host(WebKitWebView* view, host::PagePrinter& printer);

}  // namespace tessary::platform::gtk
