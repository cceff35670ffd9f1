// The application as main.cpp composes it, with two settings only tests use:
// the page's print goes into a PDF file, and a driver script given on the
// command line runs inside the page; its file choosers pick given files.
// Never installed.
//   print_window [--pdf FILE] [--script FILE]... [--choose FILE]... [--test-page]
// Without --pdf the page's print opens the print dialog, as in the application.
// --test-page shows this folder's assets instead of the real interface.
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "app_paths.hpp"
#include "asset_table.hpp"
#include "attachment_backup.hpp"
#include "command_router.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "identity.hpp"
#include "migration.hpp"
#include "opener.hpp"
#include "window_shell.hpp"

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

    std::optional<std::filesystem::path> pdf;
    // Several --script files run as one, in order: a small one can set what a driver reads.
    std::vector<std::filesystem::path> script_files;
    std::vector<std::filesystem::path> chosen_files;
    bool test_page = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--pdf" && i + 1 < argc) {
            pdf = argv[++i];
        } else if (arg == "--script" && i + 1 < argc) {
            script_files.emplace_back(argv[++i]);
        } else if (arg == "--choose" && i + 1 < argc) {
            chosen_files.emplace_back(argv[++i]);
        } else if (arg == "--test-page") {
            test_page = true;
        } else {
            return usage();
        }
    }

    platform::ShellSettings settings;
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
        settings.test_user_script = text.str();
    }

    host::DesktopOpener opener;
    storage::DatabaseBridge bridge(&host::app_data_directory);
    bridge.register_migrations(std::string(host::kDatabaseConnection), storage::application_migrations());
    host::DatabaseRecovery recovery(bridge, &host::app_data_directory);
    // As the program does: exports go to Downloads, with the packet printed by the window.
    host::PagePrinter page_printer;
    host::CommandRouter::Services services{bridge, &host::app_data_directory, opener, &recovery};
    services.downloads_directory = [] { return std::optional(platform::user_downloads_directory()); };
    services.page_printer = &page_printer;
    host::CommandRouter router(std::move(services));
    const host::AssetTable assets(test_page ? host::print_test_assets() : host::embedded_interface());

    settings.window.label = "main";
    settings.window.title = std::string(host::kProductName);
    settings.window.application_id = std::string(host::kAppIdentifier);
    settings.assets = &assets;
    settings.router = &router;
    settings.opener = &opener;
    settings.page_printer = &page_printer;
    settings.print_to_pdf = pdf;
    settings.choose_files = chosen_files;
    // The new attached files are backed up while the window already serves.
    std::optional<host::AttachmentBackupCopy> attachment_copy;
    settings.setup_hook = [&recovery, &attachment_copy] {
        host::check_then_back_up(recovery, host::app_data_directory(), std::chrono::system_clock::now(), std::cerr);
        if (const auto data = host::app_data_directory()) attachment_copy.emplace(*data, std::cerr);
    };
    if (const auto data = host::app_data_directory()) settings.web_data_directory = *data / "webview";

    const int status = platform::run_window_shell(settings);
    router.shut_down();
    bridge.close_all();
    return status;
}
