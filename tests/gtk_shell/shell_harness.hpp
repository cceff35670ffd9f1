#pragma once

#include <filesystem>

namespace tessary::gtk_test {

// Where a run of the shell keeps what the test later inspects. Runs share
// the application and web data; each has its own logs.
struct HarnessPaths {
    std::filesystem::path shared;
    std::filesystem::path run;
    std::filesystem::path app_data() const { return shared / "appdata"; }
    std::filesystem::path web_data() const { return shared / "webdata"; }
    std::filesystem::path probe() const { return app_data() / "probe.db"; }
    std::filesystem::path events() const { return run / "events.log"; }  // hook order, opened addresses
    std::filesystem::path window() const { return run / "window.log"; }  // the window as seen at the end
    std::filesystem::path downloads() const;                             // $HOME/Downloads
};

// The first run does every check of the test page; later runs only report
// what web storage kept.
constexpr int kFullRun = 1;

// Runs the real window shell on the test page with a real bridge and router
// and a recording opener, until the page is done (then it raises SIGTERM) or
// 60 seconds have passed (then "timeout: ..." goes into the window log and it
// raises SIGTERM all the same). Returns run_window_shell's status.
int run_shell_under_test(const HarnessPaths& paths, int run);

}  // namespace tessary::gtk_test
