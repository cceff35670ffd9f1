/*
 * Reads and writes the SQLite table probe over a fresh connection for each call. Both functions
 * open the database, prepare and step one statement, then finalize and close. A missing file or
 * table gives an empty map or false, so a caller that polls can simply try again.
 */
#include "probe_db.hpp"

#include <sqlite3.h>

namespace tessary::gtk_test {
namespace {

// The bridge holds the file open meanwhile; waiting out its locks is fine here.
sqlite3* open(const std::filesystem::path& database, int flags) {
    std::error_code ignored;
    // Neither caller passes the create flag, so a database the page has not made yet is never
    // created here.
    if (!std::filesystem::exists(database, ignored)) return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

}  // namespace

std::map<std::string, std::string> read_probe(const std::filesystem::path& database) {
    std::map<std::string, std::string> values;
    sqlite3* db = open(database, SQLITE_OPEN_READWRITE);
    if (db == nullptr) return values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM probe", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            values[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        }
    }
    // Finalizing a null statement after a failed prepare does nothing. It comes before the close,
    // which refuses while a statement is open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

bool write_probe(const std::filesystem::path& database, const std::string& key, const std::string& value) {
    sqlite3* db = open(database, SQLITE_OPEN_READWRITE);
    if (db == nullptr) return false;
    sqlite3_stmt* statement = nullptr;
    bool written = false;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO probe (key, value) VALUES (?1, ?2)", -1, &statement, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        // An insert returns no rows, so SQLITE_DONE means success; a lock held beyond the busy
        // timeout gives false.
        written = sqlite3_step(statement) == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return written;
}

}  // namespace tessary::gtk_test
