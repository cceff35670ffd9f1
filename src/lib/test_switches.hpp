#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary::host {

// What only tests set, kept apart from the program's own settings. Nothing a
// page's script can reach sets any of them.
struct TestSwitches {
    // The page's print goes straight into this PDF file, without a dialog.
    std::optional<std::filesystem::path> print_to_pdf;
    // The page's file choosers pick these files, without a dialog.
    std::vector<std::filesystem::path> choose_files;
    // A shell that shows the interface in a browser prints the one-time
    // address as "open URL" on standard output instead of opening a window.
    // Shells with a web view of their own ignore it.
    bool print_address = false;
    // JavaScript run in the top frame of every page once it has loaded, to
    // drive the interface from inside; the window then shows the page's
    // title, for a driver outside.
    std::optional<std::string> user_script;
};

// The switches the program itself takes, for tests of the real program:
// --print-url as its one argument, and TESSARY_PRINT_TO_PDF naming a PDF
// file in the environment. Anything else leaves them all off.
TestSwitches program_test_switches(int argc, char** argv);

}  // namespace tessary::host
