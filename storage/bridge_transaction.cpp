// The bridge's one write of several statements: all of them in one IMMEDIATE
// transaction, or none. A page write that must not be seen half done (a record
// and its numbering, a checked update) sends its statements here rather than
// as separate commands that a crash or another writer could fall between.
#include <sqlite3.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_arguments.hpp"
#include "database_bridge.hpp"
#include "database_error.hpp"
#include "json_text.hpp"
#include "parameter_binding.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace tessary::storage {
namespace {

using nlohmann::json;

constexpr const char* kCommand = "transaction";

// Skips white space and SQL comments from `at`; returns where text resumes.
std::size_t skip_blank(std::string_view sql, std::size_t at) {
    while (at < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[at]);
        if (std::isspace(c)) {
            ++at;
        } else if (sql.substr(at, 2) == "--") {
            const std::size_t end = sql.find('\n', at);
            at = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(at, 2) == "/*") {
            const std::size_t end = sql.find("*/", at + 2);
            at = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

// The statement's first word, upper-cased.
std::string first_word(std::string_view sql) {
    std::string word;
    for (std::size_t at = skip_blank(sql, 0); at < sql.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(sql[at]);
        if (!std::isalpha(c)) break;
        word.push_back(static_cast<char>(std::toupper(c)));
    }
    return word;
}

// The transaction is the command's: a statement that began, ended or split
// it would commit part of the work or leave the rest outside it.
bool controls_transaction(std::string_view sql) {
    const std::string word = first_word(sql);
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK" || word == "SAVEPOINT" ||
           word == "RELEASE";
}

struct PlannedStatement {
    const std::string* query = nullptr;
    const json* values = nullptr;
    // How many rows it must change for the work to be kept; none: any number.
    std::optional<long long> expected_changes;
};

const json& member(const json& object, const char* name, std::size_t index) {
    if (!object.is_object() || !object.contains(name)) {
        throw BridgeError("invalid args `statements` for command `transaction`: statement " + std::to_string(index + 1) +
                          " has no `" + name + "`");
    }
    return object.at(name);
}

std::vector<PlannedStatement> planned_statements(const json& args) {
    if (!args.is_object() || !args.contains("statements") || !args.at("statements").is_array() ||
        args.at("statements").empty()) {
        throw BridgeError("invalid args `statements` for command `transaction`: expected a list of statements");
    }
    std::vector<PlannedStatement> planned;
    const json& statements = args.at("statements");
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const json& entry = statements[i];
        const json& query = member(entry, "query", i);
        if (!query.is_string()) {
            throw BridgeError("invalid args `statements` for command `transaction`: statement " + std::to_string(i + 1) +
                              " has a `query` that is not text");
        }
        PlannedStatement plan;
        plan.query = &query.get_ref<const std::string&>();
        refuse_nul_bytes(*plan.query);
        if (controls_transaction(*plan.query)) {
            throw BridgeError("statement " + std::to_string(i + 1) +
                              " of a transaction may not begin or end one: the command holds the transaction");
        }
        plan.values = &optional_list_arg(entry, "values", kCommand);
        if (entry.contains("expectChanges") && !entry.at("expectChanges").is_null()) {
            const json& expected = entry.at("expectChanges");
            if (!expected.is_number_integer() || expected.get<long long>() < 0) {
                throw BridgeError("invalid args `statements` for command `transaction`: statement " +
                                  std::to_string(i + 1) + " has an `expectChanges` that is not a count");
            }
            plan.expected_changes = expected.get<long long>();
        }
        planned.push_back(plan);
    }
    return planned;
}

// Runs one statement; the text must hold exactly one.
long long run_one(Connection& connection, const PlannedStatement& plan, std::size_t index) {
    const std::string& query = *plan.query;
    Statement& statement = connection.prepare_cached(query);
    StatementUse use(statement);
    if (statement.empty() || skip_blank(query, statement.consumed()) != query.size()) {
        throw BridgeError("statement " + std::to_string(index + 1) + " of a transaction must be exactly one statement");
    }
    bind_parameters(statement, query, *plan.values);
    sqlite3* db = connection.handle();
    const long long changes_before = sqlite3_total_changes64(db);
    while (statement.step()) {
    }
    return sqlite3_total_changes64(db) != changes_before ? sqlite3_changes64(db) : 0;
}

}  // namespace

std::string DatabaseBridge::transaction(const json& args) {
    const std::string& connection_text = string_arg(args, "db", kCommand);
    const std::vector<PlannedStatement> planned = planned_statements(args);
    ConnectionPool::Lease connection = lease(connection_text);
    const std::shared_ptr<WriteTurns> turns = write_turns(connection_text);
    WriteTurns::Turn turn(*turns);
    if (connection->in_transaction()) connection->roll_back();

    // Rolled back when left without a commit: an error, or a statement that did not change what it should.
    WriteTransaction transaction(*connection);
    std::string outcomes = "[";
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const long long changes = run_one(*connection, planned[i], i);
        if (planned[i].expected_changes && changes != *planned[i].expected_changes) {
            // Nothing is kept; the caller learns which condition failed and words it.
            std::string unmet = "{\"committed\":false,\"unmet\":";
            append_json_integer(unmet, static_cast<long long>(i));
            unmet += ",\"changes\":";
            append_json_integer(unmet, changes);
            unmet.push_back('}');
            return unmet;
        }
        if (i > 0) outcomes.push_back(',');
        outcomes.push_back('[');
        append_json_integer(outcomes, changes);
        outcomes.push_back(',');
        append_json_integer(outcomes, sqlite3_last_insert_rowid(connection->handle()));
        outcomes.push_back(']');
    }
    outcomes.push_back(']');
    transaction.commit();
    return "{\"committed\":true,\"results\":" + outcomes + "}";
}

}  // namespace tessary::storage
