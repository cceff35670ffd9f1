#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string>

#include "connection.hpp"
#include "database_error.hpp"
#include "migration.hpp"
#include "sha_digest.hpp"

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

std::string blob_of(sqlite3_stmt* stmt, int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return data == nullptr ? std::string() : std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::optional<std::int64_t> first_dirty_version(Connection& connection) {
    Statement query(connection.handle(),
                    "SELECT version FROM _schema_migrations WHERE success = false ORDER BY version LIMIT 1");
    if (!query.step()) return std::nullopt;
    return sqlite3_column_int64(query.handle(), 0);
}

struct LedgerRow {
    std::int64_t version;
    std::string checksum;
};

std::vector<LedgerRow> ledger_rows(Connection& connection) {
    Statement query(connection.handle(), "SELECT version, checksum FROM _schema_migrations ORDER BY version");
    std::vector<LedgerRow> rows;
    while (query.step()) rows.push_back({sqlite3_column_int64(query.handle(), 0), blob_of(query.handle(), 1)});
    return rows;
}

std::optional<std::string> recorded_checksum(Connection& connection, std::int64_t version) {
    Statement query(connection.handle(), "SELECT checksum FROM _schema_migrations WHERE version = ?1");
    check_ok(connection.handle(), sqlite3_bind_int64(query.handle(), 1, version));
    if (!query.step()) return std::nullopt;
    return blob_of(query.handle(), 0);
}

std::string checksum_of(const Migration& migration) {
    const Sha384Digest digest = sha384(migration.sql);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

BridgeError modified(std::int64_t version) {
    return BridgeError("migration " + std::to_string(version) + " was previously applied but has been modified");
}

void rollback(Connection& connection) noexcept {
    if (sqlite3_get_autocommit(connection.handle()) == 0) sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// Applies one migration and its ledger row in one transaction. Returns false
// when another process applied it first (found once the write lock is held).
bool apply(Connection& connection, const Migration& migration, const std::string& checksum) {
    const auto started = std::chrono::steady_clock::now();
    connection.exec("BEGIN IMMEDIATE");
    try {
        if (const auto existing = recorded_checksum(connection, migration.version)) {
            rollback(connection);
            if (*existing != checksum) throw modified(migration.version);
            return false;
        }
        connection.exec(migration.sql);
        Statement insert(connection.handle(),
                         "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                         "VALUES (?1, ?2, TRUE, ?3, -1)");
        check_ok(connection.handle(), sqlite3_bind_int64(insert.handle(), 1, migration.version));
        check_ok(connection.handle(), sqlite3_bind_text(insert.handle(), 2, migration.description.data(),
                                                        static_cast<int>(migration.description.size()),
                                                        SQLITE_STATIC));
        check_ok(connection.handle(), sqlite3_bind_blob(insert.handle(), 3, checksum.data(),
                                                        static_cast<int>(checksum.size()), SQLITE_STATIC));
        insert.step();
        connection.exec("COMMIT");
    } catch (const BridgeError&) {
        rollback(connection);
        throw;
    } catch (const std::exception& error) {
        rollback(connection);
        throw BridgeError("while executing migration " + std::to_string(migration.version) + ": " + error.what());
    }

    // Outside the transaction: losing this leaves -1 in the ledger, which is harmless.
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    try {
        Statement update(connection.handle(), "UPDATE _schema_migrations SET execution_time = ?1 WHERE version = ?2");
        sqlite3_bind_int64(update.handle(), 1, elapsed.count());
        sqlite3_bind_int64(update.handle(), 2, migration.version);
        update.step();
    } catch (const DatabaseError&) {
    }
    return true;
}

}  // namespace

void run_migrations(Connection& connection, std::span<const Migration> migrations) {
    connection.exec(kCreateLedger);

    if (const auto dirty = first_dirty_version(connection)) {
        throw BridgeError("migration " + std::to_string(*dirty) + " is partially applied; fix and remove row from " +
                          ledger_name() + " table");
    }

    const std::vector<LedgerRow> applied = ledger_rows(connection);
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
        apply(connection, migration, checksum);
    }
}

}  // namespace tessary::storage
