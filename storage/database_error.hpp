#pragma once

#include <stdexcept>
#include <string>

struct sqlite3;

namespace tessary::storage {

// An error reported by SQLite. what() is the bridge's one-line form:
// "error returned from database: (code: N) message".
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int extended_code, const std::string& sqlite_message, int system_errno = 0);

    int extended_code() const noexcept { return extended_code_; }
    const std::string& sqlite_message() const noexcept { return sqlite_message_; }
    // The operating system's error number behind a failed file operation, or 0.
    int system_errno() const noexcept { return system_errno_; }
    // The system's own text for that error ("Permission denied"), else SQLite's message.
    std::string cause() const;

private:
    int extended_code_;
    std::string sqlite_message_;
    int system_errno_;
};

// A failure of the bridge itself (bad arguments, pool state, connection text).
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws the connection's most recent error, with its extended result code.
[[noreturn]] void throw_last_error(sqlite3* db);

// Throws DatabaseError for any result code other than SQLITE_OK.
void check_ok(sqlite3* db, int rc);

}  // namespace tessary::storage
