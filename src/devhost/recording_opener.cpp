/*
 * Appends each request to one of three lists under one mutex and returns all three as JSON, so
 * requests and reads may come from different threads. Nothing here removes an entry, so a read
 * covers every request since construction.
 */
#include "recording_opener.hpp"

#include <nlohmann/json.hpp>

#include "path_text.hpp"

namespace tessary::devhost {

void RecordingOpener::open_url(const std::string& url) {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
}

void RecordingOpener::reveal(const std::filesystem::path& item) {
    std::lock_guard lock(mutex_);
    revealed_.push_back(storage::path_text(item));
}

void RecordingOpener::open_file(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    files_.push_back(storage::path_text(file));
}

std::string RecordingOpener::record_json() const {
    std::lock_guard lock(mutex_);
    // A string that is not valid UTF-8 would make dump throw; the replace handler writes U+FFFD
    // for the bad bytes instead.
    return nlohmann::json{{"opened", opened_}, {"revealed", revealed_}, {"files", files_}}.dump(-1, ' ', false,
                                                                          nlohmann::json::error_handler_t::replace);
}

}  // namespace tessary::devhost
