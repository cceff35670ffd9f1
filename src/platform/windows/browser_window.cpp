/*
 * Shows an address in a browser window, preferring Edge and falling back to whatever the system
 * opens such addresses with. open_browser_window() drives the rest: a missing Edge and an Edge
 * that fails to start lead to the same fallback, and only a failure there is thrown. The registry
 * lookup answers with an empty optional instead of an error, so the search can move on to the next
 * root.
 */
#include "browser_window.hpp"

#include <windows.h>
#include <shellapi.h>

#include <iostream>
#include <stdexcept>
#include <thread>

#include "path_text.hpp"

namespace tessary::platform::windows {
namespace {

// A path's native string is wide on Windows, so the path conversion also serves for plain text
// such as a web address.
std::wstring wide(const std::string& utf8) { return storage::path_from_text(utf8).native(); }

std::optional<std::filesystem::path> registered_app_path(HKEY root, const wchar_t* program) {
    const std::wstring key = std::wstring(LR"(Software\Microsoft\Windows\CurrentVersion\App Paths\)") + program;
    DWORD size = 0;
    // The first call only asks for the size; the null value name selects the key's default value,
    // which holds the program's path.
    if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) {
        return std::nullopt;
    }
    // The size is in bytes and a wchar_t takes two here, so 40 bytes make room for 20 characters,
    // the terminating null included.
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Cuts the terminating null off; left in, it would be the last character and hide a closing
    // quote from the test below.
    value.resize(wcsnlen(value.c_str(), value.size()));
    // Some installers write the path in quotes.
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
    // With an error code passed in, a path that cannot be examined counts as not found instead of
    // throwing.
    std::error_code ec;
    if (value.empty() || !std::filesystem::is_regular_file(value, ec)) return std::nullopt;
    return std::filesystem::path(value);
}

// One argument quoted for a Windows command line.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    for (const wchar_t c : argument) {
        if (c == L'"') out += L'\\';
        out += c;
    }
    // A trailing backslash would escape the closing quote.
    if (!argument.empty() && argument.back() == L'\\') out += L'\\';
    return out + L"\"";
}

void note_default_browser() {
    std::cerr << "Microsoft Edge was not found; the default browser shows the program instead\n";
    // Not modal to the program: it goes on serving while the note is read.
    std::thread([] {
        ::MessageBoxW(nullptr,
                      L"Microsoft Edge was not found, so Brellwick Tessary opens in your default browser.\n\n"
                      L"Keep that browser tab open while you work: closing it closes the program.",
                      L"Brellwick Tessary", MB_OK | MB_ICONINFORMATION);
    }).detach();
}

}  // namespace

std::optional<std::filesystem::path> find_edge() {
    // A registration for the current user wins over one for the whole machine.
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        if (auto found = registered_app_path(root, L"msedge.exe")) return found;
    }
    return std::nullopt;
}

std::wstring edge_command_line(const std::filesystem::path& edge, const std::string& address,
                               const WindowSettings& window,
                               const std::optional<std::filesystem::path>& profile_directory) {
    std::wstring line = quoted(edge.native()) + L" --app=" + quoted(wide(address)) +
                        L" --no-first-run --no-default-browser-check --window-size=" + std::to_wstring(window.width) +
                        L"," + std::to_wstring(window.height);
    // A profile of its own keeps the program's window apart from the user's browsing.
    if (profile_directory) line += L" --user-data-dir=" + quoted(profile_directory->native());
    return line;
}

void open_browser_window(const std::string& address, const WindowSettings& window,
                         const std::optional<std::filesystem::path>& profile_directory) {
    if (const auto edge = find_edge()) {
        std::wstring line = edge_command_line(*edge, address, window, profile_directory);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into the command line, so it needs a mutable string. The
        // handles are closed at once because nothing waits for the browser, and closing them does
        // not end it.
        if (::CreateProcessW(edge->c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
            ::CloseHandle(started.hThread);
            ::CloseHandle(started.hProcess);
            return;
        }
        std::cerr << "Microsoft Edge did not start (error " << ::GetLastError() << ")\n";
    }
    note_default_browser();
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    if (result <= 32) throw std::runtime_error("no browser could be started to show the program");
}

}  // namespace tessary::platform::windows
