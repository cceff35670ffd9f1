#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

#include "app_paths.hpp"
#include "attachment_backup.hpp"
#include "command_router.hpp"
#include "data_folder.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "evidence_export.hpp"
#include "opener.hpp"
#include "page_printer.hpp"

namespace tessary::host {

// What differs between the programs that run the application: the window,
// the test host and the window's test build.
struct ApplicationOptions {
    // Hands addresses and files to the desktop, or records them (the test host).
    Opener& opener;
    // The data folder; the platform's own by default.
    storage::DataDirectoryResolver data_directory = &app_data_directory;
    // What the interface is told it runs on.
    std::string_view platform = kHostPlatform;
    // Where evidence exports go.
    EvidenceExport::DirectoryResolver downloads_directory{};
    // The window's print into a file, where the program has a window.
    PagePrinter* page_printer = nullptr;
    // Where start-up problems are reported, one line each; standard error by default.
    std::ostream* report = nullptr;
};

// The application's host side: the database bridge with the schema's
// migrations, the recovery of a damaged file, the command router, and the
// backup of new attached files.
class Application {
public:
    explicit Application(ApplicationOptions options);
    // Stops first when stop() was not called.
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Before any command is served: removes what killed runs left behind, runs
    // the integrity check and, on a file that passed, the start-up backup; then
    // starts copying the new attached files into their backup, which goes on
    // while commands are served.
    void start();

    // Lets commands in flight finish, then folds the write-ahead log into the
    // file and ends the attachment copy between two files.
    void stop();

    CommandRouter& router() { return router_; }
    storage::DatabaseBridge& bridge() { return bridge_; }
    DatabaseRecovery& recovery() { return recovery_; }
    Opener& opener() { return opener_; }
    PagePrinter* page_printer() { return page_printer_; }
    // The data folder, when the system names one.
    std::optional<DataFolder> data_folder() const;

private:
    Opener& opener_;
    PagePrinter* page_printer_;
    storage::DataDirectoryResolver data_directory_;
    std::ostream& report_;
    storage::DatabaseBridge bridge_;
    DatabaseRecovery recovery_;
    CommandRouter router_;
    std::optional<AttachmentBackupCopy> attachment_copy_;
    bool stopped_ = false;
};

}  // namespace tessary::host
