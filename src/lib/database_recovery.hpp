#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "database_bridge.hpp"

namespace tessary::host {

// The database file's safety at start and the way back to a snapshot: the
// integrity check before anything opens the file for writing, the list of
// start-up snapshots, and restoring one. The page names a snapshot only by
// its file name in the backups folder, never by a path.
class DatabaseRecovery {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    DatabaseRecovery(storage::DatabaseBridge& bridge, storage::DataDirectoryResolver data_directory,
                     Clock clock = std::chrono::system_clock::now);

    enum class StartupState { kNoDatabase, kIntact, kDamaged, kUnchecked };

    // Runs the quick check on the database file. A damaged file is refused
    // to the bridge (never migrated, never written) and reported on `report`;
    // a check that could not run says so there and changes nothing.
    StartupState check_at_start(std::ostream& report);

    // The commands' JSON results, as text. Failures are thrown with one line of text.
    std::string health() const;
    std::string list_snapshots() const;
    std::string restore_snapshot(const std::string& name);
    std::string recover_from_newest();

private:
    struct Snapshot {
        std::filesystem::path path;
        std::string name;
    };
    std::filesystem::path directory() const;
    std::vector<Snapshot> snapshots_newest_first() const;
    std::optional<Snapshot> newest_intact_snapshot() const;
    nlohmann::json describe(const Snapshot& snapshot, bool with_counts) const;
    // After records were put back: the attached files they name that the
    // live store lacks come back from the backup of the attachments.
    void bring_back_attachments_of_restored();

    storage::DatabaseBridge& bridge_;
    storage::DataDirectoryResolver data_directory_;
    Clock clock_;

    mutable std::mutex mutex_;  // the state below, and one restore at a time
    bool damaged_ = false;
    std::vector<std::string> problems_;
};

// The start-up order: the integrity check, then the start-up backup, but
// only of a file that passed; ten starts on a damaged file would otherwise
// push every good snapshot out of the ten kept.
void check_then_back_up(DatabaseRecovery& recovery, const std::optional<std::filesystem::path>& data_directory,
                        std::chrono::system_clock::time_point now, std::ostream& report);

}  // namespace tessary::host
