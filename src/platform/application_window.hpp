#pragma once

#include "application.hpp"
#include "asset_table.hpp"
#include "opener.hpp"
#include "page_printer.hpp"
#include "test_switches.hpp"

namespace tessary::platform {

// The application as its window runs it: links and files go to the desktop,
// exports into the user's Downloads folder with the packet printed by the
// window, and the data folder is the platform's own.
class ApplicationWindow {
public:
    ApplicationWindow();

    // Shows `assets` in the window until it is closed. The integrity check and
    // the start-up backup run once the window exists, before any command; the
    // new attached files are backed up while the window already serves.
    // Returns the process exit status.
    int run(const host::AssetTable& assets, host::TestSwitches test = {});

private:
    host::DesktopOpener opener_;
    host::PagePrinter page_printer_;
    host::Application application_;
};

}  // namespace tessary::platform
