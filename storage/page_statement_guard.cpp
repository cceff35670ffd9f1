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

// The reason for the refusal SQLite reports as "not authorized"; read by the
// same thread right after the prepare fails.
thread_local std::string last_refusal;

bool listed(const auto& names, std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

int refuse(std::string reason) {
    last_refusal = std::move(reason);
    return SQLITE_DENY;
}

int authorize(void* data, int action, const char* first, const char* second, const char*, const char*) {
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return refuse("ATTACH, DETACH and VACUUM are not allowed from a page");
        case SQLITE_PRAGMA: {
            std::string name = first != nullptr ? first : "";
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == "query_only") static_cast<GuardedStatements*>(data)->named_query_only = true;
            const bool reads = second == nullptr ? listed(kReadingPragmas, name) || listed(kReadingPragmasWithArgument, name)
                                                 : listed(kReadingPragmasWithArgument, name);
            if (reads) return SQLITE_OK;
            return refuse("PRAGMA " + name + (second != nullptr ? " = " + std::string(second) : std::string()) +
                          " is not allowed from a page");
        }
        default:
            return SQLITE_OK;
    }
}

}  // namespace

void guard_page_statements(sqlite3* db, GuardedStatements* seen) {
    check_ok(db, sqlite3_set_authorizer(db, &authorize, seen));
}

std::string take_page_statement_refusal() { return std::exchange(last_refusal, std::string()); }

}  // namespace tessary::storage
