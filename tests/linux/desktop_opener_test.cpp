// Opening a file on the desktop: what xdg-open's outcome tells the page. A
// stand-in xdg-open on PATH plays each outcome of the real one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "opener.hpp"
#include "scoped_environment.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;

// Puts an xdg-open that runs `body` first on PATH.
fs::path install_xdg_open(const fs::path& folder, const std::string& body) {
    const fs::path script = folder / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << (folder / "opened").string() << "'\n" << body << '\n';
    ::chmod(script.c_str(), 0755);
    return script;
}

TEST(DesktopOpener, SaysWhenNoProgramOpensTheFile) {
    const struct {
        const char* outcome;
        const char* script;
        const char* refusal;  // nullptr: opened
    } cases[] = {
        {"a program took it", "exit 0", nullptr},
        {"no method available", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
         "no program on this computer is set to open this kind of file"},
        {"the program failed", "exit 4", "the program set to open this kind of file could not open it"},
        // Without a desktop session xdg-open stays as long as the program it started.
        {"a program still open", "sleep 30", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        TempDir folder;
        install_xdg_open(folder.path(), c.script);
        const ScopedEnvironment path("PATH", folder.path().string() + ":/usr/bin:/bin");
        const fs::path file = folder.path() / "Overtime response.xyz";
        std::ofstream(file) << "bytes";
        host::DesktopOpener opener;
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(opener.open_file(file));
        } else {
            try {
                opener.open_file(file);
                ADD_FAILURE() << "opened";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.refusal);
            }
        }
        std::string opened;
        std::getline(std::ifstream(folder.path() / "opened"), opened);
        EXPECT_EQ(opened, file.string());
    }
}

TEST(DesktopOpener, OpensOnlyAbsolutePaths) {
    host::DesktopOpener opener;
    EXPECT_THROW(opener.open_file("relative/file.pdf"), std::runtime_error);
}

}  // namespace
}  // namespace tessary::testing
