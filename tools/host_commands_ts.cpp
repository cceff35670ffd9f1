// Build-time tool: the interface's list of host commands, from the host's
// command table.
//   host_commands_ts OUTPUT.ts                 writes the list
//   host_commands_ts --check COPY.ts BUILD_DIR  fails, saying where, if COPY differs
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_script.hpp"

namespace {

namespace fs = std::filesystem;

// getline drops the newline, and a final newline adds no empty line: "a\nb\n" and "a\nb" both give
// two lines. A carriage return stays in its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Returns 0 when the copy is the same byte for byte and 1 after reporting the first differing
// line. A copy that can't be opened throws, which main also turns into 1.
int check(const fs::path& copy, const std::string& build_dir) {
    // Binary mode keeps line endings as they are on disk, so a copy with other line endings counts
    // as different.
    std::ifstream in(copy, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + copy.string());
    const std::string committed(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    const std::string wanted = tessary::tools::host_commands_typescript();
    if (committed == wanted) return 0;

    const std::vector<std::string> have = lines_of(committed);
    const std::vector<std::string> want = lines_of(wanted);
    std::size_t line = 0;
    while (line < have.size() && line < want.size() && have[line] == want[line]) ++line;
    const auto at = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? lines[line] : std::string("(end of file)");
    };
    std::fprintf(stderr,
                 "%s differs from the command table at line %zu:\n"
                 "  the copy:  %s\n"
                 "  the table: %s\n"
                 "Refresh it with:\n"
                 "  cmake --build %s --target refresh_host_commands\n",
                 copy.string().c_str(), line + 1, at(have).c_str(), at(want).c_str(), build_dir.c_str());
    return 1;
}

void write(const fs::path& output) {
    // The text is made before the file is opened, because opening truncates it: if the generator
    // throws, the old file is left untouched.
    const std::string text = tessary::tools::host_commands_typescript();
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so a late write error, such as a full disk, shows in
    // the stream only after this call.
    out.close();
    if (!out) {
        // A partial file must not look up to date to the next build.
        std::error_code ignored;
        // The error_code overload doesn't throw for a failed removal, so the write error below is
        // the one reported.
        fs::remove(output, ignored);
        throw std::runtime_error("cannot write " + output.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // A lone --check is not taken as an output name and falls through to the usage text.
        if (args.size() == 1 && args[0] != "--check") {
            write(args[0]);
            return 0;
        }
        if (args.size() == 3 && args[0] == "--check") return check(args[1], args[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "host_commands_ts: %s\n", error.what());
        return 1;
    }
    // Exit code 2 marks a wrong call, apart from 1 for a difference or an error.
    std::fprintf(stderr, "usage: host_commands_ts OUTPUT.ts | host_commands_ts --check COPY.ts BUILD_DIR\n");
    return 2;
}
