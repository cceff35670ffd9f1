#pragma once

#include <filesystem>
#include <regex>
#include <string>

#include "child_process.hpp"
#include "path_text.hpp"

namespace tessary::testing {

// One running tessary-devhost, asked to stop at the end.
class DevHostProcess {
public:
    explicit DevHostProcess(const std::filesystem::path& data_dir)
        : process_(TESSARY_DEVHOST_PATH, {"--data-dir", storage::path_text(data_dir)}) {
        first_line = process_.read_line();
        std::smatch match;
        if (std::regex_match(first_line, match, std::regex(R"(listening http://127\.0\.0\.1:(\d+) token ([0-9a-f]{64}))"))) {
            port = std::stoi(match[1]);
            token = match[2];
        }
    }
    ~DevHostProcess() {
        if (process_.running()) stop();
    }
    // False once the process has ended, as a crash would end it.
    bool running() { return process_.running(); }
    // Asks it to stop and returns its exit status.
    int stop() {
        process_.request_stop();
        return process_.wait().exit_code;
    }

    std::string first_line;
    std::string token;
    int port = 0;

private:
    ChildProcess process_;
};

}  // namespace tessary::testing
