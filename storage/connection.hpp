#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "page_statement_guard.hpp"
#include "statement.hpp"

struct sqlite3;

namespace tessary::storage {

struct ConnectionOptions {
    std::chrono::milliseconds busy_timeout{5'000};
    std::size_t statement_cache_capacity = 100;
    bool create_if_missing = false;
    bool read_only = false;
    // Read-only, and promising SQLite that nobody changes the file: no lock
    // is taken and no log file is created beside it. For snapshot copies.
    bool immutable = false;
    // Off leaves the write-ahead log as it is when this connection closes,
    // for a reader (the start-up backup) that must not change the database.
    bool checkpoint_on_close = true;
    // For the pool that serves the page's SQL: see page_statement_guard.hpp.
    bool guard_page_statements = false;
};

// The file: URI of a path, with `parameters` ("mode=ro&immutable=1").
std::string sqlite_file_uri(const std::filesystem::path& file, std::string_view parameters);

// One open SQLite connection with foreign keys on, a busy time-out and a
// cache of prepared statements. Used by one thread at a time.
class Connection {
public:
    Connection(const std::filesystem::path& file, const ConnectionOptions& options);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const noexcept { return db_; }
    std::chrono::steady_clock::time_point opened_at() const noexcept { return opened_at_; }

    // Runs a whole script, statement by statement. Throws BridgeError for a
    // NUL byte in it, DatabaseError for what SQLite refuses.
    void exec(std::string_view script);

    // The first statement of `sql` from byte `offset`, prepared for one use
    // (see Statement). A statement the page statement guard refuses says why.
    Statement prepare(const std::string& sql, std::size_t offset = 0);

    // The prepared statement for the first statement of `sql`, from the cache
    // when it was prepared before on this connection. The cache keys on the
    // whole text, so a caller walking a script prepares the rest uncached.
    Statement& prepare_cached(const std::string& sql);

    // True while a transaction is open on this connection.
    bool in_transaction() const noexcept;

    // Ends an open transaction, dropping its changes. False when even that failed.
    bool roll_back() noexcept;

    // A cheap round trip through SQLite: false when the connection is unusable.
    bool is_alive() noexcept;

    // Whether the settings it was opened with still hold: foreign keys on,
    // and writes allowed (not query-only). Cheap: query-only is read only
    // when a statement has named it since the last look.
    bool settings_intact() noexcept;

    // Closes now and reports a failure to finish writing the file, which the
    // destructor cannot. The connection is closed afterwards either way.
    void close();

private:
    Statement prepare_statement(const std::string& sql, std::size_t offset, bool persistent);

    using Lru = std::list<std::string>;
    struct CachedStatement {
        Statement statement;
        Lru::iterator position;
    };

    sqlite3* db_ = nullptr;
    std::chrono::steady_clock::time_point opened_at_;
    std::size_t cache_capacity_;
    Lru recency_;  // front is the most recently used text
    std::unordered_map<std::string_view, CachedStatement> cache_;
    bool guarded_ = false;
    PageStatementGuard guard_;  // the authorizer's own data: the connection never moves
};

}  // namespace tessary::storage
