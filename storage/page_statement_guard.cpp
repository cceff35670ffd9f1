/*
 * Uses SQLite's authorizer callback to decide, while a statement is being prepared, whether it may
 * run, and keeps the reason for a refusal. guard_page_statements installs authorize with a
 * PageStatementGuard as its data; authorize can only return a code, so it leaves its explanation
 * in the guard. After a failure, throw_guarded_error joins that text to SQLite's own message.
 */
#include "page_statement_guard.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <utility>

#include "database_error.hpp"

namespace tessary::storage {
namespace {

// PRAGMAs that only read, in their reading form. The first group reads the
// connection's or the database's settings and is allowed only without a
// value ("PRAGMA foreign_keys", never "PRAGMA foreign_keys = OFF"); the
// second takes a table, an index or a limit as its argument and reads.
constexpr std::string_view kReadingPragmas[] = {
    "application_id", "compile_options", "data_version", "encoding",  "foreign_keys", "freelist_count", "journal_mode",
    "page_count",     "page_size",       "query_only",   "schema_version", "user_version", "database_list", "table_list",
};
constexpr std::string_view kReadingPragmasWithArgument[] = {
    "foreign_key_check", "foreign_key_list", "index_info", "index_list", "index_xinfo",
    "integrity_check",   "quick_check",      "table_info", "table_xinfo",
};

bool listed(const auto& names, std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

int refuse(PageStatementGuard& guard, std::string reason) {
    guard.refusal = std::move(reason);
    return SQLITE_DENY;
}

int authorize(void* data, int action, const char* first, const char* second, const char*, const char*) {
    auto& guard = *static_cast<PageStatementGuard*>(data);
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return refuse(guard, "ATTACH, DETACH and VACUUM are not allowed from a page");
        case SQLITE_PRAGMA: {
            std::string name = first != nullptr ? first : "";
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == "query_only") guard.named_query_only = true;
            const bool reads = second == nullptr ? listed(kReadingPragmas, name) || listed(kReadingPragmasWithArgument, name)
                                                 : listed(kReadingPragmasWithArgument, name);
            if (reads) return SQLITE_OK;
            return refuse(guard, "PRAGMA " + name + (second != nullptr ? " = " + std::string(second) : std::string()) +
                          " is not allowed from a page");
        }
        default:
            return SQLITE_OK;
    }
}

}  // namespace

// The guard must outlive its use by the connection, because SQLite keeps the raw pointer.
void guard_page_statements(sqlite3* db, PageStatementGuard* guard) {
    check_ok(db, sqlite3_set_authorizer(db, &authorize, guard));
}

void throw_guarded_error(sqlite3* db, PageStatementGuard& guard) {
    // Taken before the code is looked at, so the text is cleared even when the error turns out to
    // be a different one.
    const std::string reason = std::exchange(guard.refusal, std::string());
    const int code = sqlite3_extended_errcode(db);
    // The low byte is the primary result code, so extended forms of SQLITE_AUTH match too.
    if ((code & 0xff) != SQLITE_AUTH || reason.empty()) throw_last_error(db);
    throw DatabaseError(code, std::string(sqlite3_errmsg(db)) + ": " + reason, sqlite3_system_errno(db));
}

}  // namespace tessary::storage
