#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "connection_pool.hpp"
#include "migration.hpp"
#include "pool_settings.hpp"
#include "write_turns.hpp"

namespace tessary::storage {

// Finds the application data directory; nullopt when it cannot be determined.
using DataDirectoryResolver = std::function<std::optional<std::filesystem::path>()>;

// The page's only way to the database: load, execute, select and close, each
// taking the command's JSON arguments and returning its JSON result as text.
// Every failure is thrown as an exception whose what() is one line of text.
// Safe to call from many threads at once.
class DatabaseBridge {
public:
    explicit DatabaseBridge(DataDirectoryResolver data_directory, PoolSettings settings = {});
    ~DatabaseBridge();

    DatabaseBridge(const DatabaseBridge&) = delete;
    DatabaseBridge& operator=(const DatabaseBridge&) = delete;

    // Attaches a migration list to a connection text; its first load runs it.
    void register_migrations(const std::string& connection_text, std::vector<Migration> migrations);

    std::string load(const nlohmann::json& args);     // {db} -> "db"
    std::string execute(const nlohmann::json& args);  // {db, query, values} -> [rowsAffected, lastInsertId]
    std::string select(const nlohmann::json& args);   // {db, query, values} -> [{column: value, ...}, ...]
    std::string close(const nlohmann::json& args);    // {db?} -> true
    // {db, statements: [{query, values, expectChanges?}]}: every statement in one
    // IMMEDIATE transaction, kept only when all ran and each changed the rows
    // it expected. -> {committed: true, results: [[rowsAffected, lastInsertId], ...]}
    // or {committed: false, unmet: index, changes: n}; an error keeps nothing.
    std::string transaction(const nlohmann::json& args);

    // The host's own statements on a database the page loaded: `use` borrows
    // one of its pooled connections for the call, and with `writes` the
    // file's write turn too, as a writing command would.
    void with_connection(const std::string& connection_text, bool writes, const std::function<void(Connection&)>& use);

    // select() for the caller's own thread when the answer comes at once:
    // one read-only query on an idle connection, done within `budget`.
    // None when it cannot be: the caller then runs select() elsewhere, which
    // gives the same answer or the error. Never waits for a lock or a
    // connection and never writes.
    std::optional<std::string> select_if_quick(const nlohmann::json& args, std::chrono::microseconds budget);

    // The file a connection text names, its folder created when missing.
    // Throws BridgeError for a text that could leave the data directory.
    std::filesystem::path database_path(const std::string& connection_text) const { return database_file(connection_text); }

    // Closes every loaded pool and waits for their connections (at exit).
    void close_all() noexcept;

    // Every load of the text fails with `reason` until the refusal is lifted:
    // a file found damaged is never opened for writing or migrated.
    void refuse_loading(const std::string& connection_text, std::string reason);

    // For putting other content in place of the text's database file: closes
    // its pool (waiting for the commands using it), runs `replace` with the
    // file's path while no load can open it, then lifts any refusal and arms
    // the migrations again, so the next load migrates whatever is now there.
    // Commands sent meanwhile fail with "not loaded" until the page loads again.
    void replace_database(const std::string& connection_text,
                          const std::function<void(const std::filesystem::path& file)>& replace);

private:
    std::shared_ptr<ConnectionPool> loaded_pool(const std::string& connection_text) const;
    // A connection of the text's current pool, waiting as the pool allows.
    ConnectionPool::Lease lease(const std::string& connection_text) const;
    // The writers' turns of the text's database file (see write_turns.hpp).
    std::shared_ptr<WriteTurns> write_turns(const std::string& connection_text) const;
    std::filesystem::path database_file(const std::string& connection_text) const;

    DataDirectoryResolver data_directory_;
    PoolSettings settings_;

    mutable std::shared_mutex registry_mutex_;
    std::map<std::string, std::shared_ptr<ConnectionPool>> registry_;
    // One for each database file, kept while the bridge lives, so that the
    // commands of a pool that a load replaced still take turns with those of
    // the new one. By connection text, and the same object for every text of a file.
    std::map<std::string, std::shared_ptr<WriteTurns>> write_turns_;
    std::map<std::filesystem::path, std::shared_ptr<WriteTurns>> write_turns_by_file_;

    // Held while a load migrates and while a file is replaced.
    std::mutex migrations_mutex_;
    std::map<std::string, std::vector<Migration>> registered_migrations_;
    std::map<std::string, std::vector<Migration>> pending_migrations_;
    std::map<std::string, std::string> load_refusals_;
};

}  // namespace tessary::storage
