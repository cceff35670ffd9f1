// The application as main.cpp runs it, with the settings only tests use: the
// page's print goes into a PDF file, and a driver script given on the command
// line runs inside the page; its file choosers pick given files. Never installed.
//   print_window [--pdf FILE] [--script FILE]... [--choose FILE]... [--test-page]
// Without --pdf the page's print opens the print dialog, as in the application.
// --test-page shows this folder's assets instead of the real interface.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "application_window.hpp"
#include "asset_table.hpp"
#include "test_switches.hpp"

namespace tessary::host {
std::span<const EmbeddedAsset> print_test_assets();
}

namespace {

constexpr int kUsage = 2;

int usage() {
    std::cerr << "usage: print_window [--pdf FILE] [--script FILE]... [--choose FILE]... [--test-page]\n";
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessary;

    host::TestSwitches test;
    // Several --script files run as one, in order: a small one can set what a driver reads.
    std::vector<std::filesystem::path> script_files;
    bool test_page = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--pdf" && i + 1 < argc) {
            test.print_to_pdf = argv[++i];
        } else if (arg == "--script" && i + 1 < argc) {
            script_files.emplace_back(argv[++i]);
        } else if (arg == "--choose" && i + 1 < argc) {
            test.choose_files.emplace_back(argv[++i]);
        } else if (arg == "--test-page") {
            test_page = true;
        } else {
            return usage();
        }
    }
    if (!script_files.empty()) {
        std::ostringstream text;
        for (const auto& file : script_files) {
            std::ifstream in(file, std::ios::binary);
            text << in.rdbuf() << '\n';
            if (!in) {
                std::cerr << "cannot read " << file.string() << '\n';
                return kUsage;
            }
        }
        test.user_script = text.str();
    }

    platform::ApplicationWindow window;
    const host::AssetTable assets(test_page ? host::print_test_assets() : host::embedded_interface());
    return window.run(assets, std::move(test));
}
