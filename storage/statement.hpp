#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tessary::storage {

// Refuses SQL text holding a NUL byte: SQLite stops reading there, so what
// follows would be silently dropped, and a script walk would never advance.
void refuse_nul_bytes(std::string_view sql);

// One prepared SQL statement. Owns its sqlite3_stmt and finalizes it.
class Statement {
public:
    // Prepares the first statement of `sql` that starts at byte `offset`;
    // consumed() tells how much of the text it used, so a caller can walk a
    // script statement by statement. The text is a std::string so that SQLite
    // reads it in place up to its terminating NUL: given any shorter length
    // it would first copy all the remaining text, which makes a long script
    // cost quadratic time and memory.
    Statement(sqlite3* db, const std::string& sql, std::size_t offset = 0, bool persistent = false);
    ~Statement();

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    // True when the text held only white space or comments.
    bool empty() const noexcept { return stmt_ == nullptr; }
    // Bytes of the text used, counted from the offset it was prepared at.
    std::size_t consumed() const noexcept { return consumed_; }
    sqlite3_stmt* handle() const noexcept { return stmt_; }
    sqlite3* db() const noexcept { return db_; }

    // Advances one row: true when a row is ready, false when done. Throws DatabaseError.
    bool step();

    // Makes the statement ready for its next use; keeps it prepared.
    void reset() noexcept;

    // How many bytes its last result took as text: lets a repeated query
    // allocate its output once instead of growing it step by step.
    std::size_t result_size_hint = 0;

    // Set once it ran over the time allowed for an answer on the window's
    // thread: it is not tried there again, so a slow query wastes that time once.
    bool too_slow_for_quick = false;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::size_t consumed_ = 0;
};

// Resets a borrowed (cached) statement when the scope ends, whatever happened.
class StatementUse {
public:
    explicit StatementUse(Statement& statement) noexcept : statement_(statement) {}
    ~StatementUse() { statement_.reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    Statement& operator*() const noexcept { return statement_; }
    Statement* operator->() const noexcept { return &statement_; }

private:
    Statement& statement_;
};

}  // namespace tessary::storage
