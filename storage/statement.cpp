#include "statement.hpp"

#include <sqlite3.h>

#include <climits>
#include <utility>

#include "database_error.hpp"

namespace tessary::storage {

Statement::Statement(sqlite3* db, std::string_view sql, bool persistent) : db_(db) {
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) throw DatabaseError(SQLITE_TOOBIG, "string or blob too big");
    const char* tail = nullptr;
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &stmt_, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw_last_error(db);
    }
    consumed_ = tail == nullptr ? sql.size() : static_cast<std::size_t>(tail - sql.data());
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
