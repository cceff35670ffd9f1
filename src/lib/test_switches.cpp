#include "test_switches.hpp"

#include <cstdlib>
#include <string_view>

namespace tessary::host {

TestSwitches program_test_switches(int argc, char** argv) {
    TestSwitches switches;
    // Starts without a window and prints the one-time address: the Windows program under Wine.
    switches.print_address = argc == 2 && std::string_view(argv[1]) == "--print-url";
    // The real window prints into this file instead of showing the dialog.
    if (const char* pdf = std::getenv("TESSARY_PRINT_TO_PDF"); pdf != nullptr && *pdf != '\0') {
        switches.print_to_pdf = pdf;
    }
    return switches;
}

}  // namespace tessary::host
