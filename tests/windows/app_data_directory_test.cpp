// Where the Windows program keeps its data, and how it tells a network location.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app_paths.hpp"
#include "identity.hpp"
#include "path_text.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;

// Checks the path from its end upwards: the application's identifier, then Roaming, then AppData.
// What lies above these is left open, since it differs from user to user.
TEST(AppDataDirectory, IsTheRoamingAppDataFolderOfTheKnownFolderInterface) {
    const std::optional<fs::path> directory = host::app_data_directory();
    ASSERT_TRUE(directory.has_value());
    EXPECT_TRUE(directory->is_absolute()) << storage::path_text(*directory);
    EXPECT_EQ(directory->filename(), fs::path(std::string(host::kAppIdentifier)));
    EXPECT_EQ(directory->parent_path().filename(), fs::path("Roaming"));
    EXPECT_EQ(directory->parent_path().parent_path().filename(), fs::path("AppData"));
}

TEST(AppDataDirectory, NetworkLocationsAreTold) {
    struct Case {
        const char* path;
        // The text expected back, or nothing when the path is not on a network.
        std::optional<const char*> network;
    };
    const Case cases[] = {
        {R"(\\server\profiles\jdoe\AppData\Roaming\app)", R"(\\server\profiles\jdoe\AppData\Roaming\app)"},
        {"//server/profiles/app", "//server/profiles/app"},
        {R"(\\?\UNC\server\share\app)", R"(\\?\UNC\server\share\app)"},
        {R"(\\?\C:\Users\jdoe\app)", std::nullopt},
        {R"(C:\Users\jdoe\AppData\Roaming\app)", std::nullopt},
        {"relative\\app", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<fs::path> found = host::network_location(c.path);
        if (c.network) {
            ASSERT_TRUE(found.has_value());
            // The whole path comes back as it was given, forward slashes included.
            EXPECT_EQ(storage::path_text(*found), *c.network);
        } else {
            EXPECT_EQ(found, std::nullopt);
        }
    }
}

}  // namespace
}  // namespace tessary::testing
