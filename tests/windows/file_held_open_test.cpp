// On Windows a file another program holds open may refuse to be read or
// moved. The start-up copy and the recovery must then say so and change
// nothing, never leave half a file behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>

#include "child_process.hpp"
#include "database_bridge.hpp"
#include "database_recovery.hpp"
#include "file_bytes.hpp"
#include "migration.hpp"
#include "path_text.hpp"
#include "startup_backup.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDb = "sqlite:tarnwick.db";

// Fixed times make the backup names predictable: 1,765,800,000 seconds gives
// tarnwick-1765800000.db.
std::chrono::system_clock::time_point at_seconds(std::int64_t seconds) {
    return std::chrono::system_clock::time_point{std::chrono::seconds{seconds}};
}

// Holds the file open with the sharing it is given ("none", or "read-write":
// others may read and write, nobody may move or delete it) until killed.
TESSARY_CHILD_ROLE("hold-open", arguments) {
    // A share mode of 0 refuses other opens; leaving out FILE_SHARE_DELETE is what refuses a move
    // or a delete.
    const DWORD share = arguments.at(1) == "none" ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE file = ::CreateFileW(storage::path_from_text(arguments.at(0)).c_str(), GENERIC_READ, share, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Ending here closes the output with nothing sent, so the read in hold_open() fails and the
    // test reports it.
    if (file == INVALID_HANDLE_VALUE) return 2;
    const char held = 'h';
    // Sent only once the file is open, so a parent that has read the byte knows the hold is in
    // place.
    send_to_parent(&held, 1);
    ::Sleep(INFINITE);
    return 0;
}

// Returns once the child has reported the file open. The caller keeps the returned process for as
// long as the hold should last, since its destructor kills the child.
ChildProcess hold_open(const fs::path& file, const std::string& sharing) {
    ChildProcess holder = ChildProcess::role("hold-open", {storage::path_text(file), sharing});
    char held = 0;
    EXPECT_TRUE(holder.read(&held, 1)) << "the file could not be held open";
    return holder;
}

// Starts each test with a migrated database that holds one setting, and with the bridge's own
// connections closed so that the only hold on the file is the one the test sets up.
class FileHeldOpen : public ::testing::Test {
protected:
    FileHeldOpen() {
        bridge_.register_migrations(kDb, storage::application_migrations());
        bridge_.load({{"db", kDb}});
        bridge_.execute({{"db", kDb}, {"query", "INSERT INTO app_setting (key, value) VALUES ('org', 'x')"}, {"values", json::array()}});
        bridge_.close_all();
    }
    fs::path folder() const { return temp_ / "data"; }
    fs::path live() const { return folder() / "tarnwick.db"; }
    std::vector<std::string> backups() const {
        std::vector<std::string> names;
        std::error_code ec;
        // A missing folder sets ec and gives an empty list instead of an exception.
        for (fs::directory_iterator it(folder() / "backups", ec), end; !ec && it != end; it.increment(ec)) {
            names.push_back(storage::path_text(it->path().filename()));
        }
        return names;
    }

    // Declared before bridge_ and so destroyed after it: Windows may refuse to delete a file that
    // is still open.
    TempDir temp_;
    storage::DatabaseBridge bridge_{[this] { return std::optional(folder()); }};
};

TEST_F(FileHeldOpen, StartUpCopyOfALockedDatabaseIsReportedAndLeavesNothingBehind) {
    // Read before the hold begins, because under "none" this process could not open the file
    // either.
    const std::string bytes = read_bytes(live());
    ChildProcess holder = hold_open(live(), "none");

    std::ostringstream report;
    host::run_startup_backup(folder(), at_seconds(1'765'800'000), report);

    EXPECT_TRUE(report.str().starts_with("startup backup skipped: ")) << report.str();
    EXPECT_EQ(backups(), std::vector<std::string>{});
    holder.kill();
    // The file can be read again only after the holder has really ended, so the kill is waited
    // for.
    holder.wait();
    EXPECT_EQ(read_bytes(live()), bytes);
}

TEST_F(FileHeldOpen, RecoveryCannotMoveAHeldDamagedFileAsideAndChangesNothing) {
    std::ostringstream report;
    // A good backup is made first, so that the recovery has something to restore; the empty report
    // shows that it went through.
    host::run_startup_backup(folder(), at_seconds(1'765'800'000), report);
    ASSERT_EQ(report.str(), "");
    // Damage the live file: every page after the first overwritten.
    std::string damaged = read_bytes(live());
    // The first 4096 bytes stay as they were, so the file keeps its SQLite header and the damage
    // lies behind it.
    for (std::size_t i = 4096; i < damaged.size(); ++i) damaged[i] = '\xEE';
    write_bytes(live(), damaged);

    // The recovery's clock is set 100,000 seconds after the backup's, so the two moments can be
    // told apart.
    host::DatabaseRecovery recovery(bridge_, [this] { return std::optional(folder()); },
                                    [] { return at_seconds(1'765'900'000); });
    ASSERT_EQ(recovery.check_at_start(report), host::DatabaseRecovery::StartupState::kDamaged);

    {
        // This sharing still lets the file be read, by read_bytes below too; what it refuses is
        // the move.
        ChildProcess holder = hold_open(live(), "read-write");
        std::string failure;
        try {
            recovery.recover_from_newest();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_TRUE(failure.starts_with("could not set the damaged file aside")) << failure;
        EXPECT_EQ(read_bytes(live()), damaged);
        // The earlier backup is still the only one: the failed recovery neither used it up nor
        // added another.
        EXPECT_EQ(backups(), std::vector<std::string>{"tarnwick-1765800000.db"});
        holder.kill();
        holder.wait();
    }
    // Once the other program lets go, the same recovery goes through.
    const json recovered = json::parse(recovery.recover_from_newest());
    EXPECT_EQ(recovered["restored"], "tarnwick-1765800000.db");
    // The damaged file is kept, not deleted: keptAs says where, and its bytes are the ones written
    // above.
    EXPECT_EQ(read_bytes(fs::path(storage::path_from_text(recovered["keptAs"].get<std::string>()))), damaged);
}

}  // namespace
}  // namespace tessary::testing
