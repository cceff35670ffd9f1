// The window's zoom steps and the level kept for the next start.
#include <gtest/gtest.h>

#include <fstream>

#include "gtk/zoom_steps.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessary::platform::gtk;

// Checks the stepping functions and the file that holds the level by calling them directly, with
// no window. Stepping out of 0.5 or into more than 3.0 changes nothing, and a level beyond an end
// stays put in that direction, as 0.4 does going out.
TEST(ZoomSteps, StepsThroughTheOfferedLevelsAndStopsAtTheEnds) {
    const struct {
        double from, in, out;
    } cases[] = {
        {1.0, 1.1, 0.9},  {1.1, 1.25, 1.0}, {0.5, 0.67, 0.5}, {3.0, 3.0, 2.5},
        // Between two steps (a level set elsewhere): the nearer step each way.
        {1.2, 1.25, 1.1}, {0.4, 0.5, 0.4}, {4.0, 4.0, 3.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(zoom_in_from(c.from), c.in) << "in from " << c.from;
        EXPECT_DOUBLE_EQ(zoom_out_from(c.from), c.out) << "out from " << c.from;
    }
}

TEST(ZoomSteps, TwoHundredPercentIsReachedFromTheDefaultByKeys) {
    double level = kDefaultZoom;
    int presses = 0;
    // The limit of 20 ends the loop even if stepping in stalls below 2.0; the check on the level
    // then fails instead of the test hanging.
    while (level < 2.0 && presses < 20) {
        level = zoom_in_from(level);
        ++presses;
    }
    EXPECT_DOUBLE_EQ(level, 2.0);
    EXPECT_EQ(presses, 5);
}

TEST(ZoomSteps, KeepsTheLevelForTheNextStart) {
    tessary::testing::TempDir folder;
    // The webview folder does not exist yet, so the first write has to create it.
    const fs::path file = folder.path() / "webview" / "zoom-level";
    EXPECT_FALSE(read_zoom_level(file)) << "no file yet";
    for (const double level : {1.1, 0.67, 2.5, 1.0}) {
        ASSERT_TRUE(write_zoom_level(file, level));
        EXPECT_EQ(read_zoom_level(file), level);
    }
    // No partial file may remain beside the finished one after a write.
    EXPECT_FALSE(fs::exists(folder.path() / "webview" / "zoom-level.partial"));
}

TEST(ZoomSteps, IgnoresAKeptLevelItDoesNotOffer) {
    tessary::testing::TempDir folder;
    const fs::path file = folder.path() / "zoom-level";
    // "1.1x" and "1.1 2" begin with an offered level, so reading just the leading number would
    // wrongly accept them.
    for (const char* text : {"", "abc", "1.1x", "0.01", "40", "-1", "nan", "1.1 2"}) {
        std::ofstream(file, std::ios::trunc) << text << '\n';
        EXPECT_FALSE(read_zoom_level(file)) << '"' << text << '"';
    }
}

}  // namespace
