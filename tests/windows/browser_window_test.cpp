// How the Windows program finds Edge and what it asks of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "browser_window.hpp"
#include "child_process.hpp"
#include "path_text.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;

// App Paths is where Windows looks up a program's full path by its file name.
const wchar_t* const kEdgeKey = LR"(Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe)";

// The user's App Paths entry for Edge, set for one test and removed after.
class UserEdgeEntry {
public:
    // The null value name sets the key's default value, and the + 1 counts the terminating null
    // that REG_SZ data includes.
    explicit UserEdgeEntry(const std::wstring& value) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kEdgeKey, nullptr, REG_SZ, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    ~UserEdgeEntry() { ::RegDeleteKeyW(HKEY_CURRENT_USER, kEdgeKey); }
};

// Each entry lives only as long as its block, so one case does not affect the next.
TEST(FindEdge, ReadsTheAppPathsEntryAndNeedsTheProgramToBeThere) {
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kEdgeKey);
    // With the user's entry deleted, this is what the search falls back on. The last case expects
    // the same answer again.
    const auto machine_wide = platform::windows::find_edge();  // Wine has none; a real machine may

    TempDir temp;
    const fs::path edge = temp / "msedge.exe";
    { std::ofstream(edge) << "stand-in"; }
    {
        const UserEdgeEntry entry(edge.native());
        EXPECT_EQ(platform::windows::find_edge(), edge);
    }
    {
        // Some installers write the path in quotes.
        const UserEdgeEntry entry(L"\"" + edge.native() + L"\"");
        EXPECT_EQ(platform::windows::find_edge(), edge);
    }
    {
        // The folder "gone" is never created, so the entry names a missing program and has to be
        // passed over.
        const UserEdgeEntry entry((temp / "gone" / "msedge.exe").native());
        EXPECT_EQ(platform::windows::find_edge(), machine_wide);
    }
}

// The window size comes from a default WindowSettings. The ë in the profile path shows that text
// outside ASCII survives.
TEST(FindEdge, TheCommandLineOpensTheAddressAsAnAppWithItsOwnProfile) {
    platform::WindowSettings window;
    const std::wstring line = platform::windows::edge_command_line(
        LR"(C:\Program Files (x86)\Microsoft\Edge\Application\msedge.exe)", "http://127.0.0.1:50123/launch/abc", window,
        fs::path(LR"(C:\Users\Zoë\AppData\Roaming\com.brellwick.localedition\webview)"));
    // The line is turned into a path only for the conversion to UTF-8, in which ë is the two bytes
    // C3 AB.
    EXPECT_EQ(storage::path_text(fs::path(line)),
              "\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
              "--app=\"http://127.0.0.1:50123/launch/abc\" --no-first-run --no-default-browser-check "
              "--window-size=1100,700 "
              "--user-data-dir=\"C:\\Users\\Zo\xC3\xAB\\AppData\\Roaming\\com.brellwick.localedition\\webview\"");
}

}  // namespace
}  // namespace tessary::testing
