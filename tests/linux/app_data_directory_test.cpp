// Where the Linux program keeps its data, and that the start-up backup finds it there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app_paths.hpp"
#include "connection.hpp"
#include "identity.hpp"
#include "scoped_environment.hpp"
#include "startup_backup.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;

// Sets the environment variables and checks which data directory the program derives from them.
// The backup test then puts a real database in the directory that results, runs the start-up
// backup and expects exactly one dated-style name, starting with "tarnwick-" and ending in ".db",
// under backups.
TEST(AppDataDirectory, FollowsXdgDataHomeWhenAbsoluteElseHome) {
    TempDir home;
    // Points the fallback at a temporary folder, so the expected path does not depend on who runs
    // the test.
    const ScopedEnvironment fake_home("HOME", home.path().string());
    {
        const ScopedEnvironment data_home("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(host::app_data_directory(), fs::path("/srv/data") / std::string(host::kAppIdentifier));
    }
    {
        // The XDG rules call for absolute paths, so a relative value counts as unset and the
        // result comes from HOME.
        const ScopedEnvironment relative("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(host::app_data_directory(), home / ".local" / "share" / std::string(host::kAppIdentifier));
    }
    // A plain local path must not be taken for a network location.
    EXPECT_EQ(host::network_location("/srv/data"), std::nullopt);
}

// The start-up form finds the data directory the way the rest of the program does.
TEST(AppDataDirectory, StartUpBackupCopiesTheRealDataDirectory) {
    TempDir data_home;
    const ScopedEnvironment redirected("XDG_DATA_HOME", data_home.path().string());
    const fs::path directory = data_home / std::string(host::kAppIdentifier);
    fs::create_directories(directory);
    {
        storage::ConnectionOptions options;
        options.create_if_missing = true;
        storage::Connection(directory / "tarnwick.db", options).exec("CREATE TABLE t (x)");
    }
    host::run_startup_backup();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory / "backups")) names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("tarnwick-") && names[0].ends_with(".db")) << names[0];
}

}  // namespace
}  // namespace tessary::testing
