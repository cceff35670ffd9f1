#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessary::storage {

struct PageStatementGuard;

// Refuses SQL text holding a NUL byte: SQLite stops reading there, so what
// follows would be silently dropped, and a script walk would never advance.
void refuse_nul_bytes(std::string_view sql);

// Bytes bound as a BLOB; a std::string_view binds as TEXT.
struct Bytes {
    std::string_view bytes;
};

// A value for a statement's parameter. A plain int converts to the integer,
// never to the double; an unsigned or wider type does not convert at all, so
// a size that might not fit is cast where it is bound.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string_view, Bytes>;

// One prepared SQL statement. Owns its sqlite3_stmt and finalizes it.
// Every call into SQLite is checked: a failure throws DatabaseError with the
// extended result code and the connection's message.
class Statement {
public:
    // Prepares the first statement of `sql` that starts at byte `offset`;
    // consumed() tells how much of the text it used, so a caller can walk a
    // script statement by statement. The text is a std::string so that SQLite
    // reads it in place up to its terminating NUL: given any shorter length
    // it would first copy all the remaining text, which makes a long script
    // cost quadratic time and memory. With the connection's page statement
    // guard, a refusal of the guard's (when prepared or run) says why.
    Statement(sqlite3* db, const std::string& sql, std::size_t offset = 0, bool persistent = false,
              PageStatementGuard* guard = nullptr);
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

    // Binds the parameter at `index` (from 1) or of `name` (":token", "?2",
    // "$1"); a place the statement lacks is refused. Text and bytes are copied.
    Statement& bind(int index, const SqlValue& value);
    Statement& bind(const char* name, const SqlValue& value);
    int parameter_count() const noexcept { return static_cast<int>(bound_.size()); }

    // Advances one row: true when a row is ready, false when done. The first
    // step after a reset refuses to run with a parameter left without a
    // value, which SQLite would silently take as NULL. Throws DatabaseError.
    bool step();
    // Steps to the end, for a statement whose rows (if any) are not read.
    void run();

    // The current row's columns, each read as the type it holds: a NULL or
    // another type is refused rather than converted, so a query that reads a
    // column the wrong way fails instead of answering 0 or "".
    bool is_null(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;  // a FLOAT, or an INTEGER as a double
    std::string text(int column) const;
    std::string blob(int column) const;

    // Makes the statement ready for its next use; keeps it prepared and drops
    // the bound values. SQLite's answer here repeats the last step's error,
    // which that step already threw, so there is nothing left to check.
    void reset() noexcept;

    // How many bytes its last result took as text: lets a repeated query
    // allocate its output once instead of growing it step by step.
    std::size_t result_size_hint = 0;

    // Set once it ran over the time allowed for an answer on the window's
    // thread: it is not tried there again, so a slow query wastes that time once.
    bool too_slow_for_quick = false;

private:
    // The column's type (SQLITE_INTEGER…) on the current row; refuses a
    // column out of range or a read with no row.
    int column_type(int column) const;
    int checked_column(int column, int wanted, const char* wanted_name) const;
    [[noreturn]] void throw_error() const;

    sqlite3* db_ = nullptr;
    PageStatementGuard* guard_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::size_t consumed_ = 0;
    std::vector<bool> bound_;  // one per parameter place
    std::size_t unbound_ = 0;
    bool started_ = false;  // stepped since the last reset
    bool on_row_ = false;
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
