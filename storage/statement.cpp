#include "statement.hpp"

#include <sqlite3.h>

#include <climits>
#include <utility>

#include "database_error.hpp"

namespace tessary::storage {

void refuse_nul_bytes(std::string_view sql) {
    if (const auto at = sql.find('\0'); at != std::string_view::npos) {
        throw BridgeError("invalid SQL text: a NUL byte at position " + std::to_string(at));
    }
}

Statement::Statement(sqlite3* db, const std::string& sql, std::size_t offset, bool persistent) : db_(db) {
    if (offset > sql.size()) offset = sql.size();
    const std::size_t remaining = sql.size() - offset;
    // The length counts the terminating NUL: SQLite's sign that it may read in place.
    if (remaining >= static_cast<std::size_t>(INT_MAX)) throw DatabaseError(SQLITE_TOOBIG, "string or blob too big");
    const char* start = sql.c_str() + offset;
    const char* tail = nullptr;
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    const int rc = sqlite3_prepare_v3(db, start, static_cast<int>(remaining + 1), flags, &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw_last_error(db);
    }
    consumed_ = tail == nullptr ? remaining : static_cast<std::size_t>(tail - start);
    if (consumed_ > remaining) consumed_ = remaining;  // the tail may point at the terminator itself
    if (consumed_ == 0 && remaining > 0) {
        // Only a NUL byte stops SQLite without consuming anything; a walk
        // over this text would never advance.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        refuse_nul_bytes(std::string_view(start, remaining));
        throw BridgeError("invalid SQL text at position " + std::to_string(offset));
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : result_size_hint(other.result_size_hint),
      db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      consumed_(other.consumed_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        consumed_ = other.consumed_;
        result_size_hint = other.result_size_hint;
    }
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw_last_error(db_);
}

void Statement::reset() noexcept {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

}  // namespace tessary::storage
