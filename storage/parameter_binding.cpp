#include "parameter_binding.hpp"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "database_error.hpp"
#include "statement.hpp"

namespace tessary::storage {
namespace {

// The 1-based value number a named parameter stands for, or 0 when its name
// is not of the form ?N or $N.
std::size_t numbered_parameter(std::string_view name) {
    if (name.size() < 2 || (name[0] != '?' && name[0] != '$')) return 0;
    const std::string_view digits = name.substr(1);
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size() || number == 0) return 0;
    return number;
}

void bind_text(Statement& statement, int index, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw DatabaseError(SQLITE_TOOBIG, "string or blob too big");
    check_ok(statement.db(), sqlite3_bind_text(statement.handle(), index, text.data(), static_cast<int>(text.size()),
                                               SQLITE_TRANSIENT));
}

void bind_value(Statement& statement, int index, const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
            check_ok(statement.db(), sqlite3_bind_null(statement.handle(), index));
            return;
        case Type::string:
            bind_text(statement, index, value.get_ref<const std::string&>());
            return;
        case Type::number_integer:
        case Type::number_unsigned:
        case Type::number_float:
            // Every number travels as REAL; the column's affinity decides what is stored.
            check_ok(statement.db(), sqlite3_bind_double(statement.handle(), index, value.get<double>()));
            return;
        default:
            bind_text(statement, index, value.dump());
            return;
    }
}

}  // namespace

void bind_parameters(Statement& statement, const nlohmann::json& values) {
    if (statement.empty()) return;
    sqlite3_stmt* stmt = statement.handle();
    const int count = sqlite3_bind_parameter_count(stmt);
    std::size_t next_anonymous = 0;
    for (int index = 1; index <= count; ++index) {
        const char* raw_name = sqlite3_bind_parameter_name(stmt, index);
        std::size_t number = 0;
        if (raw_name == nullptr) {
            number = ++next_anonymous;
        } else {
            number = numbered_parameter(raw_name);
            if (number == 0) throw BridgeError(std::string("unsupported SQL parameter format: ") + raw_name);
        }
        if (number > values.size()) {
            const std::string shown = raw_name == nullptr ? "?" : raw_name;
            throw BridgeError("no value given for SQL parameter " + shown + " (" + std::to_string(values.size()) +
                              " values)");
        }
        bind_value(statement, index, values[number - 1]);
    }
}

}  // namespace tessary::storage
