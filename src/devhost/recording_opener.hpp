#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "opener.hpp"

namespace tessary::devhost {

// The test host's opener: it keeps what the page asked to open, for tests to
// read, and never starts a program on the test machine.
class RecordingOpener final : public host::Opener {
public:
    void open_url(const std::string& url) override;
    void reveal(const std::filesystem::path& item) override;
    void open_file(const std::filesystem::path& file) override;

    // {"opened": [urls in order], "revealed": [paths in order],
    //  "files": [paths of the files opened, in order]}
    std::string record_json() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::vector<std::string> revealed_;
    std::vector<std::string> files_;
};

}  // namespace tessary::devhost
