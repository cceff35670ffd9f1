/*
 * The entry point of a test executable, which runs either its tests or one child role. Roles
 * register themselves during static initialisation, before main. ChildProcess::role starts this
 * same executable with --child and the role's name, and run_test_main in the new process looks the
 * name up and runs its function.
 */
#include <gtest/gtest.h>

#include <map>

#include "child_process.hpp"

namespace tessary::testing {
namespace {

// A local static is built on first use, so a role can register from another source file whatever
// the order of initialisation.
std::map<std::string, ChildRole>& roles() {
    static std::map<std::string, ChildRole> registered;
    return registered;
}

}  // namespace

bool register_child_role(const std::string& name, ChildRole role) {
    // emplace keeps the first role registered under a name and ignores a later one.
    roles().emplace(name, std::move(role));
    return true;
}

int run_test_main(int argc, char** argv) {
    const std::vector<std::string> arguments = utf8_arguments(argc, argv);
    if (arguments.size() >= 3 && arguments[1] == "--child") {
        const auto found = roles().find(arguments[2]);
        if (found == roles().end()) {
            std::fprintf(stderr, "no child role %s\n", arguments[2].c_str());
            return 64;
        }
        return found->second(std::vector<std::string>(arguments.begin() + 3, arguments.end()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

ChildProcess ChildProcess::role(const std::string& role, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--child", role};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return ChildProcess(this_executable(), all);
}

std::string ChildProcess::read_line() {
    std::string line;
    char c = 0;
    while (read(&c, 1) && c != '\n') line += c;
    // A child writing in text mode on Windows ends its lines with CR LF, so the CR is dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace tessary::testing

int main(int argc, char** argv) { return tessary::testing::run_test_main(argc, argv); }
