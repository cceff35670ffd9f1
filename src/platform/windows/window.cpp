// The Windows shell: the program's own loopback server, shown by Microsoft
// Edge in application mode. It runs until the page goes away.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include "app_server.hpp"
#include "browser_window.hpp"
#include "window_shell.hpp"

namespace tessary::platform {
namespace {

// A reload closes the page's stream for a moment; a closed window keeps it closed.
constexpr std::chrono::seconds kPageGoneAfter{5};
// Time for the browser to start and load the page at all.
constexpr std::chrono::minutes kFirstPageWithin{2};

std::atomic<windows::AppServer*> running_server{nullptr};

// Ctrl+C, Ctrl+Break or a closed console ends the program as a closed window does.
BOOL WINAPI on_console_event(DWORD) {
    if (windows::AppServer* server = running_server.load()) server->stop();
    return TRUE;
}

// Standard output as the system gives it, also to a program built for the
// window subsystem, whose C streams may not be connected.
void print_line(const std::string& line) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const std::string text = line + "\n";
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE) ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int fail(const std::string& cause) {
    std::cerr << "fatal: " << cause << "\n";
    return 101;
}

}  // namespace

std::filesystem::path user_downloads_directory() {
    // The known-folder interface follows a Downloads folder the user moved.
    PWSTR downloads = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, &downloads);
    const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(downloads, &::CoTaskMemFree);
    if (SUCCEEDED(result) && downloads != nullptr && *downloads != L'\0') return std::filesystem::path(downloads);
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    return std::filesystem::path(profile != nullptr ? profile : L".") / L"Downloads";
}

int run_window_shell(const ShellSettings& settings) {
    if (settings.assets == nullptr || settings.router == nullptr || settings.opener == nullptr) {
        return fail("the window shell is missing its assets, router or opener");
    }
    try {
        windows::AppServer server(*settings.router, *settings.assets, settings.window.label);
        server.bind();
        // Commands are served only once the start-up work is done: nothing listens before.
        if (settings.setup_hook) {
            try {
                settings.setup_hook();
            } catch (const std::exception& error) {
                std::cerr << "setup failed: " << error.what() << "\n";
            }
        }
        std::thread serving([&server] { server.serve(); });
        running_server = &server;
        ::SetConsoleCtrlHandler(&on_console_event, TRUE);

        if (settings.test.print_address) {
            print_line("open " + server.launch_address());
        } else {
            try {
                windows::open_browser_window(server.launch_address(), settings.window, settings.web_data_directory);
            } catch (const std::exception& error) {
                running_server = nullptr;
                server.stop();
                serving.join();
                return fail(error.what());
            }
        }

        const auto ending = server.wait_for_page_to_close(kPageGoneAfter, kFirstPageWithin);
        if (ending == windows::AppServer::Ending::kNoPageCame) std::cerr << "no window came to show the program\n";
        running_server = nullptr;
        server.stop();
        serving.join();
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace tessary::platform
