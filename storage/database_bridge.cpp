#include "database_bridge.hpp"

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "command_arguments.hpp"
#include "database_error.hpp"
#include "json_text.hpp"
#include "parameter_binding.hpp"
#include "path_text.hpp"

namespace tessary::storage {
namespace {

using nlohmann::json;

// The file name of a connection text: "sqlite:" followed by a path relative to
// the data directory. A path that could leave the data directory is refused.
std::filesystem::path relative_database_path(const std::string& connection_text) {
    const auto colon = connection_text.find(':');
    if (colon == std::string::npos || connection_text.compare(0, colon, "sqlite") != 0) {
        throw BridgeError("invalid connection url: " + connection_text);
    }
    const std::filesystem::path name = path_from_text(std::string_view(connection_text).substr(colon + 1));
    bool escapes = name.empty() || name.has_root_path() || name.has_root_name();
    for (const auto& part : name) escapes = escapes || part == "..";
    if (escapes) throw BridgeError("invalid connection url: " + connection_text);
    return name;
}

// Creates an empty database file; its journal mode is set at every load.
void create_database_file(const std::filesystem::path& file) {
    ConnectionOptions options;
    options.create_if_missing = true;
    Connection connection(file, options);
}

void ensure_write_ahead_log(Connection& connection) {
    static const std::string kCurrentMode = "PRAGMA journal_mode";
    std::string mode;
    {
        Statement& current = connection.prepare_cached(kCurrentMode);
        StatementUse use(current);
        if (current.step()) mode = current.text(0);
    }
    if (mode != "wal") connection.exec("PRAGMA journal_mode = WAL");
}

// Column keys of one result, each written once: a repeated name keeps its
// first place and takes the later column's value.
struct ColumnKey {
    std::string json_key;  // "name":
    int column;
};

std::vector<ColumnKey> column_keys(sqlite3_stmt* stmt) {
    std::vector<ColumnKey> keys;
    std::vector<std::string> names;
    const int count = sqlite3_column_count(stmt);
    for (int column = 0; column < count; ++column) {
        const char* raw = sqlite3_column_name(stmt, column);
        if (raw == nullptr) throw DatabaseError(SQLITE_NOMEM, "out of memory");
        std::string name(raw);
        bool repeated = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                keys[i].column = column;
                repeated = true;
            }
        }
        if (repeated) continue;
        std::string key;
        append_json_string(key, name);
        key.push_back(':');
        keys.push_back({std::move(key), column});
        names.push_back(std::move(name));
    }
    return keys;
}

void append_value(std::string& out, sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            append_json_integer(out, sqlite3_column_int64(stmt, column));
            return;
        case SQLITE_FLOAT:
            append_json_double(out, sqlite3_column_double(stmt, column));
            return;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            append_json_string(out, std::string_view(text == nullptr ? "" : text, size));
            return;
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
            const int size = sqlite3_column_bytes(stmt, column);
            out.push_back('[');
            for (int i = 0; i < size; ++i) {
                if (i > 0) out.push_back(',');
                append_json_integer(out, bytes[i]);
            }
            out.push_back(']');
            return;
        }
        default:
            out.append("null");
            return;
    }
}

// Runs each statement of `query` in turn on the connection, calling
// `on_statement` with the bound statement ready to step. The first statement
// comes from the connection's cache, keyed on the whole text: the data
// client's queries are single statements, so each is parsed once per
// connection. The rest of a script is prepared as it is reached.
template <typename OnStatement>
void for_each_statement(Connection& connection, const std::string& query, const json& values,
                        OnStatement&& on_statement) {
    refuse_nul_bytes(query);
    std::size_t offset = 0;
    {
        Statement& first = connection.prepare_cached(query);
        StatementUse use(first);
        offset = first.consumed();
        if (!first.empty()) {
            bind_parameters(first, std::string_view(query).substr(0, offset), values);
            on_statement(first);
        }
    }
    while (offset < query.size()) {
        Statement next = connection.prepare(query, offset);
        const std::size_t start = offset;
        offset += next.consumed();
        if (next.empty()) continue;
        bind_parameters(next, std::string_view(query).substr(start, next.consumed()), values);
        on_statement(next);
    }
}

// A statement that fails inside the command's own transaction (a script of
// BEGIN ... COMMIT) leaves that transaction open: the whole script is rolled
// back here, which is what the caller asked for, before the error goes on.
template <typename Run>
void all_or_nothing(Connection& connection, Run&& run) {
    try {
        run();
    } catch (...) {
        connection.roll_back();
        throw;
    }
}

// A command must not leave a transaction open on a pooled connection: its
// locks would stall every other connection, and its writes would vanish
// later while the caller believes them kept.
void refuse_open_transaction(Connection& connection) {
    if (!connection.in_transaction()) return;
    connection.roll_back();
    throw BridgeError("a transaction was left open at the end of the command; it was rolled back");
}

// Appends the statement's rows as JSON objects, each column once.
void append_rows(std::string& out, Statement& statement, bool& first_row) {
    const std::size_t started_at = out.size();
    out.reserve(started_at + statement.result_size_hint);
    std::vector<ColumnKey> keys;
    bool have_keys = false;
    while (statement.step()) {
        if (!have_keys) {
            keys = column_keys(statement.handle());
            have_keys = true;
        }
        if (!first_row) out.push_back(',');
        first_row = false;
        out.push_back('{');
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) out.push_back(',');
            out.append(keys[i].json_key);
            append_value(out, statement.handle(), keys[i].column);
        }
        out.push_back('}');
    }
    statement.result_size_hint = out.size() - started_at;
}

// While it lives, the connection gives up at once on a lock and interrupts
// any statement still running when the budget is spent.
class QuickBudget {
public:
    QuickBudget(Connection& connection, std::chrono::microseconds budget, std::chrono::milliseconds busy_timeout)
        : db_(connection.handle()),
          deadline_(std::chrono::steady_clock::now() + budget),
          busy_timeout_(busy_timeout) {
        sqlite3_busy_timeout(db_, 0);
        sqlite3_progress_handler(db_, kInstructionsPerLook, &QuickBudget::interrupt_when_spent, this);
    }
    ~QuickBudget() {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout_.count()));
    }
    QuickBudget(const QuickBudget&) = delete;
    QuickBudget& operator=(const QuickBudget&) = delete;

    bool spent() const { return std::chrono::steady_clock::now() >= deadline_; }

private:
    static constexpr int kInstructionsPerLook = 1000;
    static int interrupt_when_spent(void* self) { return static_cast<QuickBudget*>(self)->spent() ? 1 : 0; }
    sqlite3* db_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds busy_timeout_;
};

}  // namespace

DatabaseBridge::DatabaseBridge(DataDirectoryResolver data_directory, PoolSettings settings)
    : data_directory_(std::move(data_directory)), settings_(settings) {}

DatabaseBridge::~DatabaseBridge() { close_all(); }

void DatabaseBridge::register_migrations(const std::string& connection_text, std::vector<Migration> migrations) {
    std::lock_guard lock(migrations_mutex_);
    registered_migrations_[connection_text] = migrations;
    pending_migrations_[connection_text] = std::move(migrations);
}

void DatabaseBridge::refuse_loading(const std::string& connection_text, std::string reason) {
    std::lock_guard lock(migrations_mutex_);
    load_refusals_[connection_text] = std::move(reason);
}

void DatabaseBridge::replace_database(const std::string& connection_text,
                                      const std::function<void(const std::filesystem::path& file)>& replace) {
    const std::filesystem::path file = database_file(connection_text);
    std::lock_guard lock(migrations_mutex_);
    std::shared_ptr<ConnectionPool> closing;
    {
        std::unique_lock registry_lock(registry_mutex_);
        if (auto found = registry_.find(connection_text); found != registry_.end()) {
            closing = std::move(found->second);
            registry_.erase(found);
        }
    }
    if (closing) closing->close();
    replace(file);
    load_refusals_.erase(connection_text);
    if (auto registered = registered_migrations_.find(connection_text); registered != registered_migrations_.end()) {
        pending_migrations_[connection_text] = registered->second;
    }
}

std::filesystem::path DatabaseBridge::database_file(const std::string& connection_text) const {
    const std::filesystem::path name = relative_database_path(connection_text);
    const std::optional<std::filesystem::path> directory = data_directory_ ? data_directory_() : std::nullopt;
    if (!directory) throw BridgeError("No App config path was found!");
    std::error_code error;
    std::filesystem::create_directories(*directory, error);
    if (error || !std::filesystem::is_directory(*directory)) throw BridgeError("Couldn't create app config dir");
    return *directory / name;
}

std::string DatabaseBridge::load(const json& args) {
    const std::string connection_text = string_arg(args, "db", "load");
    const std::filesystem::path file = database_file(connection_text);
    {
        std::lock_guard lock(migrations_mutex_);
        if (auto refused = load_refusals_.find(connection_text); refused != load_refusals_.end()) {
            throw BridgeError(refused->second);
        }
    }
    std::shared_ptr<WriteTurns> turns;
    {
        std::unique_lock lock(registry_mutex_);
        std::shared_ptr<WriteTurns>& of_file = write_turns_by_file_[file.lexically_normal()];
        if (!of_file) of_file = std::make_shared<WriteTurns>();
        write_turns_[connection_text] = of_file;
        turns = of_file;
    }

    std::error_code error;
    if (!std::filesystem::exists(file, error)) create_database_file(file);

    {
        // The host's own work on the file, on a connection of its own: the
        // pool's connections refuse setting the journal and the migrations' pragmas.
        ConnectionOptions options;
        options.busy_timeout = settings_.busy_timeout;
        options.statement_cache_capacity = 0;
        Connection maintenance(file, options);  // a file that cannot be opened fails here
        // On every load, not only at creation: a run killed between creating
        // the file and switching its journal leaves an empty file behind.
        ensure_write_ahead_log(maintenance);

        // Held while migrating, so a concurrent load of the same text waits
        // rather than registering a half-migrated database.
        std::lock_guard lock(migrations_mutex_);
        if (auto pending = pending_migrations_.find(connection_text); pending != pending_migrations_.end()) {
            std::vector<Migration> migrations = std::move(pending->second);
            pending_migrations_.erase(pending);
            try {
                // In turn with the commands of a pool already loaded.
                WriteTurns::Turn turn(*turns);
                run_migrations(maintenance, migrations);
            } catch (...) {
                // Keep the list so that the next load tries again.
                pending_migrations_[connection_text] = std::move(migrations);
                throw;
            }
        }
    }

    std::shared_ptr<ConnectionPool> pool = ConnectionPool::open(file, settings_);
    std::shared_ptr<ConnectionPool> replaced;
    {
        std::unique_lock lock(registry_mutex_);
        auto& slot = registry_[connection_text];
        replaced = std::exchange(slot, std::move(pool));
    }
    if (replaced) replaced->close();

    std::string result;
    append_json_string(result, connection_text);
    return result;
}

std::shared_ptr<ConnectionPool> DatabaseBridge::loaded_pool(const std::string& connection_text) const {
    std::shared_lock lock(registry_mutex_);
    const auto found = registry_.find(connection_text);
    if (found == registry_.end()) throw BridgeError("database " + connection_text + " not loaded");
    return found->second;
}

ConnectionPool::Lease DatabaseBridge::lease(const std::string& connection_text) const {
    for (;;) {
        const std::shared_ptr<ConnectionPool> pool = loaded_pool(connection_text);
        try {
            return pool->acquire();
        } catch (const BridgeError&) {
            // A load that replaced the pool meanwhile closed the one we found:
            // the command runs on the new one. A pool closed by close stays closed.
            if (!pool->is_closed() || loaded_pool(connection_text) == pool) throw;
        }
    }
}

std::shared_ptr<WriteTurns> DatabaseBridge::write_turns(const std::string& connection_text) const {
    std::shared_lock lock(registry_mutex_);
    const auto found = write_turns_.find(connection_text);
    if (found == write_turns_.end()) throw BridgeError("database " + connection_text + " not loaded");
    return found->second;
}

std::string DatabaseBridge::execute(const json& args) {
    const std::string& connection_text = string_arg(args, "db", "execute");
    const std::string& query = string_arg(args, "query", "execute");
    const json& values = optional_list_arg(args, "values", "execute");
    // The connection first, then the turn: a command waiting for a turn never
    // holds up the one whose turn it is by keeping the last free connection.
    ConnectionPool::Lease connection = lease(connection_text);
    // The writing command: its turn lasts the whole command, so a script that
    // opens a transaction keeps it until the script ends.
    const std::shared_ptr<WriteTurns> turns = write_turns(connection_text);
    WriteTurns::Turn turn(*turns);

    long long rows_affected = 0;
    sqlite3* db = connection->handle();
    all_or_nothing(*connection, [&] {
        for_each_statement(*connection, query, values, [&](Statement& statement) {
            // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or
            // DELETE; only a statement that changed rows may report it.
            const long long changes_before = sqlite3_total_changes64(db);
            while (statement.step()) {
            }
            if (sqlite3_total_changes64(db) != changes_before) rows_affected += sqlite3_changes64(db);
        });
    });
    refuse_open_transaction(*connection);

    std::string result = "[";
    append_json_integer(result, rows_affected);
    result.push_back(',');
    append_json_integer(result, sqlite3_last_insert_rowid(connection->handle()));
    result.push_back(']');
    return result;
}

void DatabaseBridge::with_connection(const std::string& connection_text, bool writes,
                                     const std::function<void(Connection&)>& use) {
    ConnectionPool::Lease connection = lease(connection_text);
    std::optional<WriteTurns::Turn> turn;
    if (writes) turn.emplace(*write_turns(connection_text));
    use(*connection);
    // As after a page's command: nothing may stay open on a pooled connection.
    if (connection->in_transaction()) {
        connection->roll_back();
        throw BridgeError("a transaction was left open at the end of the command; it was rolled back");
    }
}

std::string DatabaseBridge::select(const json& args) {
    const std::string& connection_text = string_arg(args, "db", "select");
    const std::string& query = string_arg(args, "query", "select");
    const json& values = optional_list_arg(args, "values", "select");
    ConnectionPool::Lease connection = lease(connection_text);
    const std::shared_ptr<WriteTurns> turns = write_turns(connection_text);
    // Reading needs no turn under the write-ahead log; a statement that
    // writes takes one, kept to the end of the command.
    std::optional<WriteTurns::Turn> turn;

    std::string out = "[";
    bool first_row = true;
    for_each_statement(*connection, query, values, [&](Statement& statement) {
        if (!turn && sqlite3_stmt_readonly(statement.handle()) == 0) turn.emplace(*turns);
        append_rows(out, statement, first_row);
    });
    refuse_open_transaction(*connection);
    out.push_back(']');
    return out;
}

std::optional<std::string> DatabaseBridge::select_if_quick(const json& args, std::chrono::microseconds budget) {
    // A result this big last time takes longer than the budget to write out.
    constexpr std::size_t kLargeResult = 256 * 1024;
    try {
        if (!args.is_object()) return std::nullopt;
        const auto db = args.find("db");
        const auto query_arg = args.find("query");
        if (db == args.end() || !db->is_string() || query_arg == args.end() || !query_arg->is_string()) {
            return std::nullopt;
        }
        const std::string& query = query_arg->get_ref<const std::string&>();
        const json& values = optional_list_arg(args, "values", "select");
        std::shared_ptr<ConnectionPool> pool;
        {
            // A load may hold the registry while it migrates: never wait for it here.
            std::shared_lock lock(registry_mutex_, std::try_to_lock);
            if (!lock.owns_lock()) return std::nullopt;
            const auto found = registry_.find(db->get_ref<const std::string&>());
            if (found == registry_.end()) return std::nullopt;
            pool = found->second;
        }
        std::optional<ConnectionPool::Lease> connection = pool->try_acquire_idle();
        if (!connection) return std::nullopt;
        refuse_nul_bytes(query);
        Statement& statement = (*connection)->prepare_cached(query);
        StatementUse use(statement);
        // One statement that reads and answers with rows: nothing a script,
        // a transaction or a write could leave behind.
        const bool one_statement = query.find_first_not_of(" \t\r\n;", statement.consumed()) == std::string::npos;
        if (statement.empty() || !one_statement || sqlite3_stmt_readonly(statement.handle()) == 0 ||
            sqlite3_column_count(statement.handle()) == 0 || statement.too_slow_for_quick ||
            statement.result_size_hint > kLargeResult) {
            return std::nullopt;
        }
        bind_parameters(statement, query, values);
        QuickBudget within(**connection, budget, settings_.busy_timeout);
        std::string out = "[";
        bool first_row = true;
        try {
            append_rows(out, statement, first_row);
        } catch (const DatabaseError&) {
            if (within.spent()) statement.too_slow_for_quick = true;
            throw;
        }
        if ((*connection)->in_transaction()) return std::nullopt;
        out.push_back(']');
        return out;
    } catch (...) {
        // Over budget, busy or wrong: the full path answers, errors included.
        return std::nullopt;
    }
}

std::string DatabaseBridge::close(const json& args) {
    std::vector<std::shared_ptr<ConnectionPool>> closing;
    if (args.is_object() && args.contains("db") && !args.at("db").is_null()) {
        closing.push_back(loaded_pool(string_arg(args, "db", "close")));
    } else {
        std::shared_lock lock(registry_mutex_);
        for (const auto& [text, pool] : registry_) closing.push_back(pool);
    }
    for (const auto& pool : closing) pool->close();
    return "true";
}

void DatabaseBridge::close_all() noexcept {
    std::vector<std::shared_ptr<ConnectionPool>> closing;
    {
        std::shared_lock lock(registry_mutex_);
        for (const auto& [text, pool] : registry_) closing.push_back(pool);
    }
    for (const auto& pool : closing) pool->close();
}

}  // namespace tessary::storage
