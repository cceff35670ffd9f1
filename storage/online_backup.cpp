/*
 * Copies one open SQLite database over another with the backup API and turns a failure into an
 * exception.
 */
#include "online_backup.hpp"

#include <sqlite3.h>

#include <memory>

#include "connection.hpp"
#include "database_error.hpp"

namespace tessary::storage {
namespace {

struct BackupFinisher {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

}  // namespace

void copy_whole_database(Connection& source, Connection& destination) {
    sqlite3* into = destination.handle();
    std::unique_ptr<sqlite3_backup, BackupFinisher> backup(sqlite3_backup_init(into, "main", source.handle(), "main"));
    // A failed init leaves its error on the destination connection.
    if (!backup) throw_last_error(into);
    const int step_rc = sqlite3_backup_step(backup.get(), -1);
    // finish releases the backup either way; its code tells how the copy ended.
    const int finish_rc = sqlite3_backup_finish(backup.release());
    // finish can return SQLITE_OK after a step that ended in SQLITE_BUSY, so the step's code wins
    // unless it is SQLITE_DONE.
    const int rc = step_rc == SQLITE_DONE ? finish_rc : step_rc;
    if (rc != SQLITE_OK) {
        int system_errno = sqlite3_system_errno(into);
        if (system_errno == 0) system_errno = sqlite3_system_errno(source.handle());
        throw DatabaseError(rc, sqlite3_errstr(rc), system_errno);
    }
}

}  // namespace tessary::storage
