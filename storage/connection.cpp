#include "connection.hpp"

#include <sqlite3.h>

#include "database_error.hpp"

namespace tessary::storage {

Connection::Connection(const std::filesystem::path& file, const ConnectionOptions& options)
    : opened_at_(std::chrono::steady_clock::now()), cache_capacity_(options.statement_cache_capacity) {
    // Each connection is used by one thread at a time, so SQLite's own mutex is not needed.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create_if_missing && !options.read_only) flags |= SQLITE_OPEN_CREATE;

    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = db_ != nullptr ? sqlite3_extended_errcode(db_) : rc;
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(code, message);
    }
    try {
        check_ok(db_, sqlite3_extended_result_codes(db_, 1));
        check_ok(db_, sqlite3_busy_timeout(db_, static_cast<int>(options.busy_timeout.count())));
        exec("PRAGMA foreign_keys = ON");
    } catch (...) {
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

void Connection::exec(std::string_view script) {
    while (!script.empty()) {
        Statement statement(db_, script);
        script.remove_prefix(statement.consumed());
        if (statement.empty()) continue;
        while (statement.step()) {
        }
    }
}

Statement& Connection::prepare_cached(std::string_view sql) {
    if (auto found = cache_.find(sql); found != cache_.end()) {
        recency_.splice(recency_.begin(), recency_, found->second.position);
        return found->second.statement;
    }
    Statement statement(db_, sql, /*persistent=*/true);
    if (cache_capacity_ == 0) {
        // No cache: keep just this one statement alive until the next call.
        cache_.clear();
        recency_.clear();
    } else if (cache_.size() >= cache_capacity_) {
        cache_.erase(std::string_view(recency_.back()));
        recency_.pop_back();
    }
    recency_.emplace_front(sql);
    const std::string_view key(recency_.front());
    auto [entry, inserted] = cache_.emplace(key, CachedStatement{std::move(statement), recency_.begin()});
    return entry->second.statement;
}

bool Connection::is_alive() noexcept {
    try {
        Statement& ping = prepare_cached("SELECT 1");
        StatementUse use(ping);
        return ping.step();
    } catch (...) {
        return false;
    }
}

}  // namespace tessary::storage
