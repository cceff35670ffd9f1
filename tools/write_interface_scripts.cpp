// Build-time tool: the interface's files that the host's own declarations
// give (its command list, the attachment kinds and limits).
//   write_interface_scripts ROOT                  writes each under ROOT
//   write_interface_scripts --check ROOT BUILD_DIR fails, saying where, if a copy under ROOT differs
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "interface_scripts.hpp"

namespace {

namespace fs = std::filesystem;
using tessary::tools::InterfaceScript;

// Splits for the report only; equality is decided on the whole text, so line endings and the final
// newline still count there.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Returns true for an identical copy; otherwise prints the first differing line and returns false,
// leaving the caller free to go on to the next script.
bool matches(const fs::path& root, const InterfaceScript& script, const std::string& build_dir) {
    // The script's path must stay relative, since joining an absolute path would discard root.
    const fs::path copy = root / fs::path(script.path);
    std::ifstream in(copy, std::ios::binary);
    const std::string committed =
        in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{}) : std::string();
    const std::string wanted = script.text();
    // The iterators read the stream's buffer directly and don't set its end flag, so in still
    // tells whether the file opened. Testing it keeps a missing copy from matching an empty text.
    if (in && committed == wanted) return true;

    const std::vector<std::string> have = lines_of(committed);
    const std::vector<std::string> want = lines_of(wanted);
    std::size_t line = 0;
    while (line < have.size() && line < want.size() && have[line] == want[line]) ++line;
    const auto at = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? lines[line] : std::string("(end of file)");
    };
    std::fprintf(stderr,
                 "%s differs from what the host declares at line %zu:\n"
                 "  the copy: %s\n"
                 "  the host: %s\n"
                 "Refresh it with:\n"
                 "  cmake --build %s --target refresh_interface_scripts\n",
                 copy.string().c_str(), line + 1, at(have).c_str(), at(want).c_str(), build_dir.c_str());
    return false;
}

void write(const fs::path& root, const InterfaceScript& script) {
    const fs::path output = root / fs::path(script.path);
    // Makes missing parent folders, as opening a file for output doesn't create them. Folders that
    // exist are left alone, and a failure throws.
    fs::create_directories(output.parent_path());
    // Made before the open below truncates the old file, so a generator that throws leaves that
    // file as it was.
    const std::string text = script.text();
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    // The state is tested after closing, because buffered bytes may fail to reach the disk only at
    // this point.
    out.close();
    if (!out) {
        // A partial file must not look up to date to the next build.
        std::error_code ignored;
        // A failed removal is ignored so that the write error is still the one thrown.
        fs::remove(output, ignored);
        throw std::runtime_error("cannot write " + output.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto& scripts = tessary::tools::interface_scripts();
    try {
        if (args.size() == 1 && args[0] != "--check") {
            // The first failure throws out of the loop: scripts before it stay written and those
            // after it keep their old copies.
            for (const InterfaceScript& script : scripts) write(args[0], script);
            return 0;
        }
        if (args.size() == 3 && args[0] == "--check") {
            bool all = true;
            // The call to matches stands left of && so that it runs even when all is already
            // false. With the operands swapped, a difference in the first script would hide one in
            // the second.
            for (const InterfaceScript& script : scripts) all = matches(args[1], script, args[2]) && all;
            return all ? 0 : 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_interface_scripts: %s\n", error.what());
        return 1;
    }
    // Reached for a wrong number of arguments, a lone --check, or three arguments that don't start
    // with --check.
    std::fprintf(stderr, "usage: write_interface_scripts ROOT | write_interface_scripts --check ROOT BUILD_DIR\n");
    return 2;
}
