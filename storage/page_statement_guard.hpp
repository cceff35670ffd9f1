#pragma once

#include <string>

struct sqlite3;

namespace tessary::storage {

// What the guard saw of a connection's statements that matters afterwards.
// The authorizer is handed this object, so it must not move while installed.
struct PageStatementGuard {
    // A statement named the query_only setting, reading it or trying to set
    // it: the only way that setting can change, as SQLite has no other.
    bool named_query_only = false;
    // Why the statement being prepared was refused ("ATTACH ... is not
    // allowed from a page"); SQLite itself says only "not authorized".
    // Empty when nothing was refused by the guard since it was last cleared
    // (SQLite's own refusals, as of load_extension, leave it empty).
    std::string refusal;
};

// What SQL sent by a page may do on a pooled connection: everything the
// interface's operations use, and nothing that reaches past the database
// file or changes how the connection or the database behaves for the
// commands after it. Refused, by an SQLite authorizer, when prepared:
// - ATTACH and DETACH, and VACUUM (whose INTO form writes a copy anywhere;
//   SQLite runs both forms through an attach);
// - every PRAGMA that sets something; a PRAGMA that only reads is allowed
//   when it is one of kReadingPragmas (page_statement_guard.cpp lists them).
// The host's own work (creating the file, its journal, the migrations, the
// start-up check and backup) runs on connections of its own without it.
void guard_page_statements(sqlite3* db, PageStatementGuard* guard);

// Throws the connection's most recent error as throw_last_error does; when
// the guard refused the statement, SQLite's "not authorized" says why. The
// reason is taken, so it never names a later statement.
[[noreturn]] void throw_guarded_error(sqlite3* db, PageStatementGuard& guard);

}  // namespace tessary::storage
