// The program itself takes two switches for tests, and only as documented:
// any other command line or an empty variable leaves the window as a user gets it.
#include "test_switches.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scoped_environment.hpp"

namespace tessary::testing {
namespace {

host::TestSwitches read(std::vector<std::string> args) {
    args.insert(args.begin(), "brellwick-tessary");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return host::program_test_switches(static_cast<int>(args.size()), argv.data());
}

TEST(ProgramTestSwitches, PrintUrlOnlyAsTheOneArgument) {
    const struct {
        std::vector<std::string> args;
        bool print_address;
    } cases[] = {
        {{}, false},
        {{"--print-url"}, true},
        {{"--print-url", "--print-url"}, false},
        {{"--print-url", "extra"}, false},
        {{"--print-url=1"}, false},
        {{"--PRINT-URL"}, false},
    };
    ScopedEnvironment no_pdf("TESSARY_PRINT_TO_PDF", "");
    for (const auto& c : cases) {
        const host::TestSwitches switches = read(c.args);
        EXPECT_EQ(switches.print_address, c.print_address) << ::testing::PrintToString(c.args);
        EXPECT_FALSE(switches.print_to_pdf);
        EXPECT_TRUE(switches.choose_files.empty());
        EXPECT_FALSE(switches.user_script);
    }
}

TEST(ProgramTestSwitches, PrintsIntoTheFileTheEnvironmentNamesAndNowhereElse) {
    {
        ScopedEnvironment pdf("TESSARY_PRINT_TO_PDF", "/tmp/out put.pdf");
        EXPECT_EQ(read({}).print_to_pdf, std::filesystem::path("/tmp/out put.pdf"));
        // A command line never names the file.
        EXPECT_EQ(read({"--pdf", "/tmp/other.pdf"}).print_to_pdf, std::filesystem::path("/tmp/out put.pdf"));
    }
    ScopedEnvironment empty("TESSARY_PRINT_TO_PDF", "");
    EXPECT_FALSE(read({}).print_to_pdf);
    EXPECT_FALSE(read({"--pdf", "/tmp/other.pdf"}).print_to_pdf);
}

}  // namespace
}  // namespace tessary::testing
