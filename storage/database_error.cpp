/*
 * Turns SQLite results into DatabaseError exceptions: check_ok passes SQLITE_OK, uses
 * throw_last_error when the connection still describes the failed call, and otherwise falls back
 * to SQLite's general text for the code.
 */
#include "database_error.hpp"

#include <sqlite3.h>

#include "os_error.hpp"

namespace tessary::storage {

DatabaseError::DatabaseError(int extended_code, const std::string& sqlite_message, int system_errno)
    : std::runtime_error("error returned from database: (code: " + std::to_string(extended_code) + ") " +
                         sqlite_message),
      extended_code_(extended_code),
      sqlite_message_(sqlite_message),
      system_errno_(system_errno) {}

std::string DatabaseError::cause() const {
    return system_errno_ != 0 ? os_error_category().message(system_errno_) : sqlite_message_;
}

void throw_last_error(sqlite3* db) {
    // sqlite3_open leaves a null handle when it cannot allocate one, so there is no connection to
    // ask.
    if (db == nullptr) throw DatabaseError(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
    const int code = sqlite3_extended_errcode(db);
    throw DatabaseError(code, sqlite3_errmsg(db), sqlite3_system_errno(db));
}

// Only the low byte is compared: rc 5 (busy) matches a connection at 517, since 517 & 0xff is 5,
// and the error then carries 517.
void check_ok(sqlite3* db, int rc) {
    if (rc == SQLITE_OK) return;
    if (db == nullptr) throw DatabaseError(rc, sqlite3_errstr(rc));
    // The connection's message belongs to this call only when its code matches.
    if ((sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff)) throw_last_error(db);
    throw DatabaseError(rc, sqlite3_errstr(rc));
}

}  // namespace tessary::storage
