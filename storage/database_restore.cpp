#include "database_restore.hpp"

#include <sqlite3.h>

#include <memory>
#include <thread>

#include "connection.hpp"
#include "database_error.hpp"
#include "durable_file.hpp"
#include "path_text.hpp"
#include "online_backup.hpp"

namespace tessary::storage {
namespace {

struct BackupFinisher {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

// SQLite's own busy handler backs off to 100 ms between tries; a program that
// commits in a tight loop takes the lock back every time in between. Trying
// again every 100 microseconds gets a turn while such a writer runs.
struct LockWait {
    std::chrono::steady_clock::time_point give_up_at;
};

int retry_soon(void* data, int) {
    const auto* wait = static_cast<const LockWait*>(data);
    if (std::chrono::steady_clock::now() >= wait->give_up_at) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 1;
}

bool is_contention(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

[[noreturn]] void throw_backup_failure(int rc, sqlite3* destination) {
    throw DatabaseError(rc, sqlite3_errstr(rc), sqlite3_system_errno(destination));
}

}  // namespace

void restore_database(const std::filesystem::path& live, const std::filesystem::path& snapshot,
                      const std::filesystem::path& keep_as, const std::filesystem::path& scratch,
                      std::chrono::milliseconds lock_timeout) {
    ConnectionOptions snapshot_options;
    snapshot_options.immutable = true;
    snapshot_options.statement_cache_capacity = 0;
    snapshot_options.checkpoint_on_close = false;
    Connection from(snapshot, snapshot_options);

    // Outlives the connection whose busy handler reads it.
    const auto give_up_at = std::chrono::steady_clock::now() + lock_timeout;
    LockWait wait{give_up_at};
    ConnectionOptions live_options;
    live_options.statement_cache_capacity = 0;
    live_options.busy_timeout = lock_timeout;
    Connection into(live, live_options);

    std::unique_ptr<sqlite3_backup, BackupFinisher> backup(
        sqlite3_backup_init(into.handle(), "main", from.handle(), "main"));
    if (!backup) throw_last_error(into.handle());

    // A step of no pages takes the live database's write lock and holds it
    // until the backup finishes; other writers wait from here on.
    check_ok(into.handle(), sqlite3_busy_handler(into.handle(), &retry_soon, &wait));
    for (;;) {
        const int rc = sqlite3_backup_step(backup.get(), 0);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) break;
        if (!is_contention(rc) || std::chrono::steady_clock::now() >= give_up_at) {
            backup.reset();
            throw_backup_failure(rc, into.handle());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Under that lock the live content is final: keep it. A reader is not
    // blocked by the lock and sees every committed change, the log's included.
    {
        ConnectionOptions reading;
        reading.statement_cache_capacity = 0;
        reading.checkpoint_on_close = false;
        Connection current(live, reading);
        // Written under a scratch name, so that a failed copy never looks like a snapshot.
        ConnectionOptions writing;
        writing.statement_cache_capacity = 0;
        writing.create_if_missing = true;
        {
            Connection kept(scratch, writing);
            kept.exec("PRAGMA journal_mode = OFF");
            copy_whole_database(current, kept);
            kept.close();
        }
        try {
            replace_file(scratch, keep_as);
        } catch (const std::system_error&) {
            std::error_code ignored;
            std::filesystem::remove(scratch, ignored);
            throw DatabaseError(SQLITE_CANTOPEN, "could not keep the current database as " + path_text(keep_as));
        }
    }

    const int step_rc = sqlite3_backup_step(backup.get(), -1);
    const int finish_rc = sqlite3_backup_finish(backup.release());
    const int rc = step_rc == SQLITE_DONE ? finish_rc : step_rc;
    if (rc != SQLITE_OK) throw_backup_failure(rc, into.handle());
    into.close();
}

}  // namespace tessary::storage
