#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tessary::storage {

class Connection;

// One forward-only schema change. `sql` is the exact text compiled into the
// program; its SHA-384 is recorded in the database that applied it.
struct Migration {
    std::int64_t version;
    std::string_view description;
    std::string_view sql;
};

// The ledger table every database keeps its applied migrations in.
inline constexpr std::string_view kLedgerTable = "_schema_migrations";

// The schema migrations of the application database, in ascending order.
std::vector<Migration> application_migrations();

// Applies what is pending of `migrations` (ascending versions) on `connection`,
// each in its own transaction with its ledger row. Throws BridgeError with the
// dirty / missing / modified / failed-migration text.
void run_migrations(Connection& connection, std::span<const Migration> migrations);

}  // namespace tessary::storage
