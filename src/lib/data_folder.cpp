/*
 * Builds and parses the file names used for snapshots, set-aside files and scratch files. It works
 * on text alone and never touches the disk. Builders and parsers share snapshot_prefix(), so a
 * change to one form of name must be made on both sides.
 */
#include "data_folder.hpp"

#include "utf8.hpp"

namespace tessary::host {
namespace {

// The database file's name without its suffix begins every name derived from it.
constexpr std::string_view kStem = DataFolder::kDatabaseFile.substr(0, DataFolder::kDatabaseFile.size() -
                                                                           DataFolder::kDatabaseSuffix.size());
// kStem is cut by length alone; these checks make sure the text cut off really is the scheme and
// the suffix.
static_assert(DataFolder::kDatabaseConnection.starts_with(DataFolder::kConnectionScheme));
static_assert(DataFolder::kDatabaseFile.ends_with(DataFolder::kDatabaseSuffix));

constexpr std::string_view kScratchSuffix = ".partial";

std::string snapshot_prefix() { return std::string(kStem) + "-"; }

}  // namespace

std::string DataFolder::snapshot_name(std::int64_t seconds) {
    return snapshot_prefix() + std::to_string(seconds) + std::string(kDatabaseSuffix);
}

bool DataFolder::is_snapshot_name(const std::string& name) {
    return name.starts_with(snapshot_prefix()) && name.ends_with(kDatabaseSuffix) && storage::is_valid_utf8(name);
}

// Reads the digits right after the prefix and ignores the rest:
// "tarnwick-1700000000-before-restore.db" gives 1700000000, "tarnwick-damaged-5.db" gives none.
std::optional<std::int64_t> DataFolder::snapshot_seconds(const std::string& name) {
    const std::string prefix = snapshot_prefix();
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::size_t start = prefix.size();
    // Stopping at 18 digits keeps std::stoll within 64 bits, so a long run of digits cannot make
    // it throw.
    std::size_t end = start;
    while (end < name.size() && end - start < 18 && name[end] >= '0' && name[end] <= '9') ++end;
    if (end == start) return std::nullopt;
    return std::stoll(name.substr(start, end - start));
}

std::string DataFolder::before_restore_stem(std::int64_t seconds) {
    return snapshot_prefix() + std::to_string(seconds) + "-before-restore";
}

std::string DataFolder::damaged_stem(std::int64_t seconds) {
    return snapshot_prefix() + "damaged-" + std::to_string(seconds);
}

std::string DataFolder::scratch_name(std::int64_t seconds, std::int64_t process_id, std::string_view purpose) {
    return "." + snapshot_prefix() + std::to_string(seconds) + "-" + std::to_string(process_id) + "-" +
           std::string(purpose) + std::string(kScratchSuffix);
}

// Works from the right: in "1700000000-4321-restore" the last dash ends the process id and the one
// before it starts it, giving 4321. A purpose must therefore contain no dash.
std::int64_t DataFolder::scratch_owner(const std::string& name) {
    const std::string prefix = "." + snapshot_prefix();
    if (!name.starts_with(prefix) || !name.ends_with(kScratchSuffix)) return 0;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - kScratchSuffix.size());
    const auto last_dash = middle.rfind('-');
    // A dash at 0 would make last_dash - 1 wrap round.
    if (last_dash == std::string::npos || last_dash == 0) return 0;
    const auto pid_dash = middle.rfind('-', last_dash - 1);
    if (pid_dash == std::string::npos) return 0;
    const std::string digits = middle.substr(pid_dash + 1, last_dash - pid_dash - 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(digits);
}

std::int64_t whole_seconds_since_epoch(std::chrono::system_clock::time_point now) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

}  // namespace tessary::host
