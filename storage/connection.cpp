/*
 * Opens and configures an SQLite connection, runs scripts on it and keeps recently used prepared
 * statements for reuse. Scripts and cached statements are both prepared through prepare_statement,
 * which passes the guard along once the constructor has switched it on. The cache is a map whose
 * keys are views into the texts of the recency list, so a map entry must go before the list node
 * it views. Cached statements must also go before the handle closes, which sets the order in the
 * destructor and close().
 */
#include "connection.hpp"

#include <sqlite3.h>

#include <utility>

#include "database_error.hpp"
#include "page_statement_guard.hpp"
#include "path_text.hpp"

namespace tessary::storage {

std::string sqlite_file_uri(const std::filesystem::path& file, std::string_view parameters) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Characters that mean something in a URI are escaped; the rest is the path as it is.
    for (const char c : path_text(file)) {
        // '#' is 0x23 and becomes "%23"; left bare, it would start the URI's fragment and cut the
        // path short. A bare '%' could be decoded as an escape.
        if (c == '%' || c == '?' || c == '#') {
            uri.push_back('%');
            uri.push_back(kHex[(static_cast<unsigned char>(c) >> 4) & 0x0f]);
            uri.push_back(kHex[static_cast<unsigned char>(c) & 0x0f]);
        } else {
            uri.push_back(c);
        }
    }
    uri.push_back('?');
    uri += parameters;
    return uri;
}

Connection::Connection(const std::filesystem::path& file, const ConnectionOptions& options)
    : opened_at_(std::chrono::steady_clock::now()), cache_capacity_(options.statement_cache_capacity) {
    // Each connection is used by one thread at a time, so SQLite's own mutex is not needed.
    int flags = SQLITE_OPEN_NOMUTEX;
    // An immutable file is opened read-only whatever `read_only` says, and create_if_missing then
    // has no effect.
    const bool read_only = options.read_only || options.immutable;
    flags |= read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create_if_missing && !read_only) flags |= SQLITE_OPEN_CREATE;
    std::string name = path_text(file);
    if (options.immutable) {
        name = sqlite_file_uri(file, "mode=ro&immutable=1");
        flags |= SQLITE_OPEN_URI;
    }

    const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it is null when none could
        // be allocated. The details are copied out before closing frees them.
        const int code = db_ != nullptr ? sqlite3_extended_errcode(db_) : rc;
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        const int system_errno = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(code, message, system_errno);
    }
    try {
        check_ok(db_, sqlite3_extended_result_codes(db_, 1));
        check_ok(db_, sqlite3_busy_timeout(db_, static_cast<int>(options.busy_timeout.count())));
        if (!options.checkpoint_on_close) {
            check_ok(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr)));
        }
        exec("PRAGMA foreign_keys = ON");
        // After the connection's own settings, which the guard would refuse.
        if (options.guard_page_statements) {
            guard_page_statements(db_, &guard_);
            guarded_ = true;
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        sqlite3_close_v2(db_);
        throw;
    }
}

Connection::~Connection() {
    // Statements must be finalized before the connection can close cleanly.
    cache_.clear();
    recency_.clear();
    sqlite3_close_v2(db_);
}

void Connection::close() {
    cache_.clear();
    recency_.clear();
    sqlite3* closing = std::exchange(db_, nullptr);
    if (closing == nullptr) return;
    // sqlite3_close refuses with SQLITE_BUSY while a statement or blob handle is still open;
    // sqlite3_close_v2 below then puts off the release until the last of them is gone.
    const int rc = sqlite3_close(closing);
    if (rc == SQLITE_OK) return;
    const int system_errno = sqlite3_system_errno(closing);
    sqlite3_close_v2(closing);
    throw DatabaseError(rc, sqlite3_errstr(rc), system_errno);
}

void Connection::exec(std::string_view script) {
    refuse_nul_bytes(script);
    const std::string text(script);
    for (std::size_t offset = 0; offset < text.size();) {
        // Prepared only once the statements before it have run, so it can use a table they
        // created. No transaction is opened here to hold the script together.
        Statement statement = prepare_statement(text, offset, false);
        offset += statement.consumed();
        if (!statement.empty()) statement.run();
    }
}

bool Connection::in_transaction() const noexcept { return sqlite3_get_autocommit(db_) == 0; }

bool Connection::roll_back() noexcept {
    if (!in_transaction()) return true;
    // The autocommit state, not this call's result code, decides whether the transaction is over.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return !in_transaction();
}

Statement Connection::prepare_statement(const std::string& sql, std::size_t offset, bool persistent) {
    return Statement(db_, sql, offset, persistent, guarded_ ? &guard_ : nullptr);
}

Statement Connection::prepare(const std::string& sql, std::size_t offset) {
    return prepare_statement(sql, offset, /*persistent=*/false);
}

Statement& Connection::prepare_cached(const std::string& sql) {
    if (auto found = cache_.find(sql); found != cache_.end()) {
        // Splicing relinks the node without moving its text, so the stored iterator and the map
        // key viewing that text stay valid.
        recency_.splice(recency_.begin(), recency_, found->second.position);
        return found->second.statement;
    }
    refuse_nul_bytes(sql);
    // Prepared before anything is evicted, so a text that SQLite refuses leaves the cache as it
    // was.
    Statement statement = prepare_statement(sql, 0, /*persistent=*/true);
    if (cache_capacity_ == 0) {
        // No cache: keep just this one statement alive until the next call.
        cache_.clear();
        recency_.clear();
    } else if (cache_.size() >= cache_capacity_) {
        // With room for 100, the 101st distinct text destroys the least recently used statement,
        // and a reference returned for it earlier must no longer be used.
        cache_.erase(std::string_view(recency_.back()));
        recency_.pop_back();
    }
    recency_.emplace_front(sql);
    // The key views the list's copy of the text, because `sql` belongs to the caller and may be
    // gone after the call.
    auto [entry, inserted] = cache_.emplace(std::string_view(recency_.front()),
                                            CachedStatement{std::move(statement), recency_.begin()});
    return entry->second.statement;
}

bool Connection::settings_intact() noexcept {
    int foreign_keys = 0;
    // Passing -1 reads the foreign key setting without changing it.
    if (sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_FKEY, -1, &foreign_keys) != SQLITE_OK || foreign_keys != 1) {
        return false;
    }
    // Without the guard there is no flag to go by, so query_only is then read on each call.
    if (guarded_ && !guard_.named_query_only) return true;
    try {
        static const std::string kQueryOnly = "PRAGMA query_only";
        Statement& query_only = prepare_cached(kQueryOnly);
        StatementUse use(query_only);
        const bool writable = query_only.step() && query_only.integer(0) == 0;
        guard_.named_query_only = false;
        return writable;
    } catch (...) {
        return false;
    }
}

bool Connection::is_alive() noexcept {
    try {
        static const std::string kPing = "SELECT 1";
        Statement& ping = prepare_cached(kPing);
        StatementUse use(ping);
        return ping.step();
    } catch (...) {
        // A failed prepare or step counts as a dead connection; letting the exception out of a
        // noexcept function would end the process.
        return false;
    }
}

}  // namespace tessary::storage
