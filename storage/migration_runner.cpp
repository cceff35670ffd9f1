/*
 * Brings a database's schema up to the given list and records each step in the ledger table.
 * run_migrations creates the ledger, stops on a row marked unsuccessful, then on a version the
 * list does not know, and only then walks the list. A version already recorded must have the same
 * checksum; a pending one goes to apply, which looks in the ledger again inside its write
 * transaction before running the SQL.
 */
#include <chrono>
#include <optional>
#include <string>

#include "connection.hpp"
#include "database_error.hpp"
#include "migration.hpp"
#include "sha_digest.hpp"
#include "transaction.hpp"

namespace tessary::storage {
namespace {

constexpr std::string_view kCreateLedger =
    "CREATE TABLE IF NOT EXISTS _schema_migrations (\n"
    "    version BIGINT PRIMARY KEY,\n"
    "    description TEXT NOT NULL,\n"
    "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "    success BOOLEAN NOT NULL,\n"
    "    checksum BLOB NOT NULL,\n"
    "    execution_time BIGINT NOT NULL\n"
    ")";

std::string ledger_name() { return "`" + std::string(kLedgerTable) + "`"; }

std::optional<std::int64_t> first_dirty_version(Connection& connection) {
    Statement query = connection.prepare(
        "SELECT version FROM _schema_migrations WHERE success = false ORDER BY version LIMIT 1");
    if (!query.step()) return std::nullopt;
    return query.integer(0);
}

// One ledger row reduced to what the comparisons need; checksum holds raw digest bytes, not
// hexadecimal.
struct LedgerRow {
    std::int64_t version;
    std::string checksum;
};

std::vector<LedgerRow> ledger_rows(Connection& connection) {
    Statement query = connection.prepare("SELECT version, checksum FROM _schema_migrations ORDER BY version");
    std::vector<LedgerRow> rows;
    while (query.step()) rows.push_back({query.integer(0), query.blob(1)});
    return rows;
}

std::optional<std::string> recorded_checksum(Connection& connection, std::int64_t version) {
    Statement query = connection.prepare("SELECT checksum FROM _schema_migrations WHERE version = ?1");
    query.bind(1, version);
    if (!query.step()) return std::nullopt;
    return query.blob(0);
}

// Hashes the SQL text alone, so a changed description does not count as a modification, while a
// changed space or comment in the SQL does. The 48 raw bytes compare directly with the ledger's
// blob.
std::string checksum_of(const Migration& migration) {
    const Sha384Digest digest = sha384(migration.sql);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

BridgeError modified(std::int64_t version) {
    return BridgeError("migration " + std::to_string(version) + " was previously applied but has been modified");
}

// Applies one migration and its ledger row in one transaction. Returns false
// when another process applied it first (found once the write lock is held).
bool apply(Connection& connection, const Migration& migration, const std::string& checksum) {
    const auto started = std::chrono::steady_clock::now();
    {
        WriteTransaction transaction(connection);
        try {
            // The caller's list of rows may be stale: if two processes both saw version 5 as
            // pending, the second to get here finds the first one's row and returns without
            // running the SQL again.
            if (const auto existing = recorded_checksum(connection, migration.version)) {
                if (*existing != checksum) throw modified(migration.version);
                return false;
            }
            connection.exec(migration.sql);
            connection
                .prepare("INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                         "VALUES (?1, ?2, TRUE, ?3, -1)")
                .bind(1, migration.version)
                .bind(2, migration.description)
                .bind(3, Bytes{checksum})
                .run();
            transaction.commit();
        } catch (const BridgeError&) {
            // Already worded for the caller, as from modified(), so it goes on without the prefix
            // added below.
            throw;
        } catch (const std::exception& error) {
            throw BridgeError("while executing migration " + std::to_string(migration.version) + ": " + error.what());
        }
    }

    // Outside the transaction: losing this leaves -1 in the ledger, which is harmless.
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    // The migration is committed by now, so a database error in this update must not be reported
    // as a failed migration.
    try {
        connection.prepare("UPDATE _schema_migrations SET execution_time = ?1 WHERE version = ?2")
            .bind(1, static_cast<std::int64_t>(elapsed.count()))
            .bind(2, migration.version)
            .run();
    } catch (const DatabaseError&) {
    }
    return true;
}

}  // namespace

void run_migrations(Connection& connection, std::span<const Migration> migrations) {
    // Must come first, since the queries below read this table; on a new database it is empty and
    // both checks pass.
    connection.exec(kCreateLedger);

    if (const auto dirty = first_dirty_version(connection)) {
        throw BridgeError("migration " + std::to_string(*dirty) + " is partially applied; fix and remove row from " +
                          ledger_name() + " table");
    }

    const std::vector<LedgerRow> applied = ledger_rows(connection);
    // A ledger holding version 22 against a list that ends at 21 stops here, before any SQL of the
    // list runs.
    for (const LedgerRow& row : applied) {
        bool known = false;
        for (const Migration& migration : migrations) known = known || migration.version == row.version;
        if (!known) {
            throw BridgeError("migration " + std::to_string(row.version) +
                              " was previously applied but is missing in the resolved migrations");
        }
    }

    for (const Migration& migration : migrations) {
        const std::string checksum = checksum_of(migration);
        const LedgerRow* recorded = nullptr;
        for (const LedgerRow& row : applied) {
            if (row.version == migration.version) recorded = &row;
        }
        if (recorded != nullptr) {
            if (recorded->checksum != checksum) throw modified(migration.version);
            continue;
        }
        // The result is not needed: whether this call or another process did the work, the version
        // is now in the ledger with this checksum.
        apply(connection, migration, checksum);
    }
}

}  // namespace tessary::storage
