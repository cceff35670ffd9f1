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

    // {"opened": [urls in order], "revealed": [paths in order]}
    std::string record_json() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::vector<std::string> revealed_;
};

}  // namespace tessary::devhost
