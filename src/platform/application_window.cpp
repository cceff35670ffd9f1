/*
 * Gathers the window's identity, the assets and the application's services into one settings
 * record, hands it to the shell, and stops the application once the shell returns.
 */
#include "application_window.hpp"

#include <optional>
#include <string>
#include <utility>

#include "identity.hpp"
#include "window_shell.hpp"

namespace tessary::platform {

// opener_ and page_printer_ are declared before application_, so they exist when it takes them and
// outlive it at destruction.
ApplicationWindow::ApplicationWindow()
    : application_({.opener = opener_,
                    .downloads_directory = [] { return std::optional(user_downloads_directory()); },
                    .page_printer = &page_printer_}) {}

int ApplicationWindow::run(const host::AssetTable& assets, host::TestSwitches test) {
    ShellSettings settings;
    settings.window.label = "main";
    settings.window.title = std::string(host::kProductName);
    settings.window.application_id = std::string(host::kAppIdentifier);
    settings.assets = &assets;
    settings.router = &application_.router();
    settings.opener = &opener_;
    settings.page_printer = &page_printer_;
    settings.test = std::move(test);
    settings.setup_hook = [this] { application_.start(); };
    // Without a data folder web_data_directory keeps its default.
    if (const auto folder = application_.data_folder()) settings.web_data_directory = folder->webview_folder();

    const int status = run_window_shell(settings);
    application_.stop();
    return status;
}

}  // namespace tessary::platform
