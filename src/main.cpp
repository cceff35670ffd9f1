// Brellwick Tessary: one window whose web view shows the embedded interface.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app_paths.hpp"
#include "asset_table.hpp"
#include "attachment_backup.hpp"
#include "command_router.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "identity.hpp"
#include "migration.hpp"
#include "opener.hpp"
#include "page_printer.hpp"
#include "window_shell.hpp"

int main(int argc, char** argv) {
    using namespace tessary;
    // For tests: --print-url starts without a window and prints its one-time address.
    const bool print_address = argc == 2 && std::string_view(argv[1]) == "--print-url";

    // The schema migrations travel with the one connection text the interface uses;
    // they run at that database's first load, after the integrity check and the start-up backup.
    std::vector<storage::Migration> migrations = storage::application_migrations();

    host::DesktopOpener opener;
    storage::DatabaseBridge bridge(&host::app_data_directory);
    bridge.register_migrations(std::string(host::kDatabaseConnection), std::move(migrations));
    host::DatabaseRecovery recovery(bridge, &host::app_data_directory);
    host::PagePrinter page_printer;
    host::CommandRouter::Services services{bridge, &host::app_data_directory, opener, &recovery};
    services.downloads_directory = [] { return std::optional(platform::user_downloads_directory()); };
    services.page_printer = &page_printer;
    host::CommandRouter router(std::move(services));
    const host::AssetTable assets(host::embedded_interface());

    platform::ShellSettings settings;
    settings.window.label = "main";
    settings.window.title = std::string(host::kProductName);
    settings.window.application_id = std::string(host::kAppIdentifier);
    settings.assets = &assets;
    settings.router = &router;
    settings.opener = &opener;
    settings.page_printer = &page_printer;
    settings.print_address = print_address;
    // The new attached files are backed up while the window already serves.
    std::optional<host::AttachmentBackupCopy> attachment_copy;
    settings.setup_hook = [&recovery, &attachment_copy] {
        host::check_then_back_up(recovery, host::app_data_directory(), std::chrono::system_clock::now(), std::cerr);
        if (const auto data = host::app_data_directory()) attachment_copy.emplace(*data, std::cerr);
    };
    if (const auto data = host::app_data_directory()) settings.web_data_directory = *data / "webview";
    // For tests of the real program: print into this file instead of showing the dialog.
    if (const char* pdf = std::getenv("TESSARY_PRINT_TO_PDF"); pdf != nullptr && *pdf != '\0') {
        settings.print_to_pdf = pdf;
    }

    const int status = platform::run_window_shell(settings);

    // Let commands in flight finish, then fold the write-ahead log into the file.
    router.shut_down();
    bridge.close_all();
    return status;
}
