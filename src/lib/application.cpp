/*
 * Builds the database bridge, the recovery and the command router around one data directory
 * resolver, and takes them through start and stop. The recovery is handed the bridge and the
 * router is handed both, so they are built in that order. start() finishes the check and the
 * backup of the database before the background attachment copy begins.
 */
#include "application.hpp"

#include <chrono>
#include <iostream>
#include <utility>

#include "migration.hpp"

namespace tessary::host {

Application::Application(ApplicationOptions options)
    : opener_(options.opener),
      page_printer_(options.page_printer),
      data_directory_(std::move(options.data_directory)),
      report_(options.report != nullptr ? *options.report : std::cerr),
      bridge_(data_directory_),
      recovery_(bridge_, data_directory_),
      router_(CommandRouter::Services{.bridge = bridge_,
                                      .data_directory = data_directory_,
                                      .opener = opener_,
                                      .recovery = &recovery_,
                                      .platform = options.platform,
                                      .downloads_directory = std::move(options.downloads_directory),
                                      .page_printer = page_printer_}) {
    // The schema's migrations travel with the one connection text the
    // interface uses; they run at that database's first load, which comes
    // after the integrity check and the start-up backup.
    bridge_.register_migrations(std::string(DataFolder::kDatabaseConnection), storage::application_migrations());
}

Application::~Application() { stop(); }

std::optional<DataFolder> Application::data_folder() const {
    // A missing resolver and a resolver that finds no folder give the same answer, nothing.
    if (const auto root = data_directory_ ? data_directory_() : std::nullopt) return DataFolder(*root);
    return std::nullopt;
}

void Application::start() {
    check_then_back_up(recovery_, data_directory_ ? data_directory_() : std::nullopt, std::chrono::system_clock::now(),
                       report_);
    // Without a data folder no copy is started, and attachment_copy_ stays empty.
    if (const auto folder = data_folder()) attachment_copy_.emplace(folder->root(), report_);
}

void Application::stop() {
    // The destructor calls stop() as well, so a second call has to do nothing.
    if (stopped_) return;
    stopped_ = true;
    // The router goes first, so that no command is still using a database when the bridge closes
    // them.
    router_.shut_down();
    bridge_.close_all();
    // Destroying the copy sets its stop flag and joins its thread, so this line may wait for the
    // file being copied.
    attachment_copy_.reset();
}

}  // namespace tessary::host
