/*
 * Carries one SQLite statement from compilation through binding, stepping and column reads to
 * reuse. The constructor compiles the statement found at an offset and records how many bytes it
 * took, so a caller can walk a script. Values are bound next, and the first step refuses to run
 * while a place is still empty. Each step decides whether a row is readable, and the column
 * readers depend on that flag. reset() goes back to the unbound, unstarted state, while failures
 * to compile or step are reported through the page guard when there is one.
 */
#include "statement.hpp"

#include <sqlite3.h>

#include <climits>
#include <utility>

#include "database_error.hpp"
#include "page_statement_guard.hpp"

namespace tessary::storage {
namespace {

const char* type_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real number";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "NULL";
    }
}

}  // namespace

// The reported position counts from 0: a NUL right after "SELECT 1" is at position 8.
void refuse_nul_bytes(std::string_view sql) {
    if (const auto at = sql.find('\0'); at != std::string_view::npos) {
        throw BridgeError("invalid SQL text: a NUL byte at position " + std::to_string(at));
    }
}

Statement::Statement(sqlite3* db, const std::string& sql, std::size_t offset, bool persistent,
                     PageStatementGuard* guard)
    : db_(db), guard_(guard) {
    // An offset past the end counts as the end, which keeps the subtraction below from wrapping
    // round to a huge length.
    if (offset > sql.size()) offset = sql.size();
    const std::size_t remaining = sql.size() - offset;
    // The length counts the terminating NUL: SQLite's sign that it may read in place.
    if (remaining >= static_cast<std::size_t>(INT_MAX)) throw DatabaseError(SQLITE_TOOBIG, "string or blob too big");
    const char* start = sql.c_str() + offset;
    const char* tail = nullptr;
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    // Drops what an earlier statement may have left, so a refusal found after the call belongs to
    // this one.
    if (guard_ != nullptr) guard_->refusal.clear();
    // The added 1 still fits an int because lengths from INT_MAX up were refused above. "SELECT 1"
    // at offset 0 passes 9.
    const int rc = sqlite3_prepare_v3(db, start, static_cast<int>(remaining + 1), flags, &stmt_, &tail);
    if (rc != SQLITE_OK) {
        // The destructor will not run once this constructor throws, so the handle is finalized
        // here; a null one is harmless.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw_error();
    }
    // The tail points just past the first statement: "SELECT 1; SELECT 2" at offset 0 gives 9, and
    // preparing again at offset 9 reaches the second.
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
    // SQLite's count is the largest parameter index, so "?3" alone makes three places and step()
    // wants a value for all three. Blank text has no handle and keeps zero places.
    if (stmt_ != nullptr) {
        bound_.assign(static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt_)), false);
        unbound_ = bound_.size();
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source gives up its handle and its parameter places, so its destructor finalizes nothing and
// bind() on it is refused as out of range.
Statement::Statement(Statement&& other) noexcept
    : result_size_hint(other.result_size_hint),
      too_slow_for_quick(other.too_slow_for_quick),
      db_(other.db_),
      guard_(other.guard_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      consumed_(other.consumed_),
      bound_(std::move(other.bound_)),
      unbound_(std::exchange(other.unbound_, 0)),
      started_(other.started_),
      on_row_(std::exchange(other.on_row_, false)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The handle held until now has no other owner. The self-assignment test above keeps a
        // statement from finalizing the handle it is about to keep.
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        guard_ = other.guard_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        consumed_ = other.consumed_;
        bound_ = std::move(other.bound_);
        unbound_ = std::exchange(other.unbound_, 0);
        started_ = other.started_;
        on_row_ = std::exchange(other.on_row_, false);
        result_size_hint = other.result_size_hint;
        too_slow_for_quick = other.too_slow_for_quick;
    }
    return *this;
}

Statement& Statement::bind(int index, const SqlValue& value) {
    // With two parameters, 0 and 3 are both refused. The test also protects the bound_ lookup
    // below and stops a statement without a handle, which has no places.
    if (index < 1 || index > parameter_count()) {
        throw DatabaseError(SQLITE_RANGE, "no SQL parameter " + std::to_string(index) + ": the statement has " +
                                              std::to_string(parameter_count()));
    }
    const int rc = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return sqlite3_bind_null(stmt_, index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(stmt_, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(stmt_, index, v);
            } else if constexpr (std::is_same_v<T, std::string_view>) {
                return sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                // A null pointer would bind NULL; empty bytes are still a (zero-length) blob.
                return sqlite3_bind_blob64(stmt_, index, v.bytes.data() != nullptr ? v.bytes.data() : "",
                                           v.bytes.size(), SQLITE_TRANSIENT);
            }
        },
        value);
    check_ok(db_, rc);
    const auto place = static_cast<std::size_t>(index - 1);
    // Binding a place again replaces its value without counting down twice; otherwise two binds of
    // ?1 would bring unbound_ to zero while ?2 was still empty.
    if (!bound_[place]) {
        bound_[place] = true;
        --unbound_;
    }
    return *this;
}

Statement& Statement::bind(const char* name, const SqlValue& value) {
    // SQLite answers 0 for a name it does not know, and real indexes start at 1. A name repeated
    // in the SQL has one index, so one bind fills each use.
    const int index = stmt_ == nullptr ? 0 : sqlite3_bind_parameter_index(stmt_, name);
    if (index == 0) throw DatabaseError(SQLITE_RANGE, std::string("no SQL parameter named ") + name);
    return bind(index, value);
}

bool Statement::step() {
    // The error names the first empty place, by number if it has no name. With only the second of
    // three bound, it names the first and says "1 of 3 bound".
    if (!started_ && unbound_ > 0) {
        for (std::size_t place = 0; place < bound_.size(); ++place) {
            if (bound_[place]) continue;
            const char* name = sqlite3_bind_parameter_name(stmt_, static_cast<int>(place + 1));
            throw DatabaseError(SQLITE_RANGE, "no value bound to SQL parameter " +
                                                  (name != nullptr ? std::string(name) : "?" + std::to_string(place + 1)) +
                                                  " (" + std::to_string(bound_.size() - unbound_) + " of " +
                                                  std::to_string(bound_.size()) + " bound)");
        }
    }
    started_ = true;
    // Cleared before stepping, so that both the end of the rows and a throw leave the column
    // readers refusing.
    on_row_ = false;
    // VACUUM attaches its scratch database only when it runs.
    if (guard_ != nullptr) guard_->refusal.clear();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        on_row_ = true;
        return true;
    }
    // started_ stays true at the end, so only reset() brings back the check for missing values.
    if (rc == SQLITE_DONE) return false;
    throw_error();
}

void Statement::throw_error() const {
    // No result code is passed on, so the error has to come from the connection: call this before
    // anything else uses it.
    if (guard_ == nullptr) throw_last_error(db_);
    throw_guarded_error(db_, *guard_);
}

void Statement::run() {
    while (step()) {
    }
}

int Statement::column_type(int column) const {
    // SQLite leaves a column read undefined without a row or outside the range, so both are
    // stopped before the call. Columns count from 0: a result of three allows 0 to 2.
    if (!on_row_) throw DatabaseError(SQLITE_MISUSE, "column " + std::to_string(column) + " read with no row");
    const int count = sqlite3_column_count(stmt_);
    if (column < 0 || column >= count) {
        throw DatabaseError(SQLITE_RANGE, "no column " + std::to_string(column) + ": the result has " +
                                              std::to_string(count));
    }
    return sqlite3_column_type(stmt_, column);
}

// Looks at the type before any value is fetched, since fetching may convert it. A mismatch reads
// like "column 1 (size) holds text, not an integer".
int Statement::checked_column(int column, int wanted, const char* wanted_name) const {
    const int type = column_type(column);
    if (type != wanted) {
        const char* name = sqlite3_column_name(stmt_, column);
        throw DatabaseError(SQLITE_MISMATCH, "column " + std::to_string(column) + " (" + (name != nullptr ? name : "?") +
                                                 ") holds " + type_name(type) + ", not " + wanted_name);
    }
    return type;
}

bool Statement::is_null(int column) const { return column_type(column) == SQLITE_NULL; }

std::int64_t Statement::integer(int column) const {
    checked_column(column, SQLITE_INTEGER, type_name(SQLITE_INTEGER));
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    // An integer 3 comes back as 3.0; beyond 2^53 the double may round. NULL, text and blobs fall
    // through to the check and are refused.
    if (column_type(column) == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, column));
    checked_column(column, SQLITE_FLOAT, type_name(SQLITE_FLOAT));
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const {
    checked_column(column, SQLITE_TEXT, type_name(SQLITE_TEXT));
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL pointer for a TEXT value means SQLite ran out of memory converting it.
    if (value == nullptr) throw_last_error(db_);
    // The byte count is asked for after the text, so it measures the UTF-8 form just fetched.
    // Passing the length keeps NUL bytes inside the value.
    return std::string(value, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Statement::blob(int column) const {
    checked_column(column, SQLITE_BLOB, type_name(SQLITE_BLOB));
    const auto* value = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite gives a null pointer for a zero-length blob too, so null is an error only when the
    // size is above zero.
    if (value == nullptr && size > 0) throw_last_error(db_);
    return value == nullptr ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

void Statement::reset() noexcept {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values, so they are dropped separately. The flags and the
    // count must follow, or step() would let the cleared places run as NULL.
    sqlite3_clear_bindings(stmt_);
    std::fill(bound_.begin(), bound_.end(), false);
    unbound_ = bound_.size();
    started_ = false;
    on_row_ = false;
}

}  // namespace tessary::storage
