#include "parameter_binding.hpp"

#include <sqlite3.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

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

// The numbers of the "?N" parameters written in `sql`, outside quoted text,
// quoted names and comments, in the order they appear.
std::vector<std::size_t> numbered_question_marks(std::string_view sql) {
    std::vector<std::size_t> numbers;
    const auto skip_past = [&](std::size_t from, std::string_view end) {
        const auto at = sql.find(end, from);
        return at == std::string_view::npos ? sql.size() : at + end.size();
    };
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            // A doubled quote inside continues the text; the next search finds it.
            i = skip_past(i + 1, std::string_view(&c, 1));
        } else if (c == '[') {
            i = skip_past(i + 1, "]");
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = skip_past(i + 2, "\n");
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            i = skip_past(i + 2, "*/");
        } else if (c == '?') {
            std::size_t end = i + 1;
            while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
            std::size_t number = 0;
            if (end > i + 1) std::from_chars(sql.data() + i + 1, sql.data() + end, number);
            if (number > 0) numbers.push_back(number);
            i = end;
        } else {
            ++i;
        }
    }
    return numbers;
}

// SQLite gives "$N" the next free place and lets a later "?M" name any place,
// so "$2 ... ?1" puts both in place 1, where one value cannot serve both.
// A "?M" whose place carries another number's name is refused.
void refuse_folded_parameters(sqlite3_stmt* stmt, std::string_view sql) {
    if (sql.find('?') == std::string_view::npos) return;
    const int count = sqlite3_bind_parameter_count(stmt);
    for (const std::size_t number : numbered_question_marks(sql)) {
        if (number > static_cast<std::size_t>(count)) continue;  // SQLite refused such a statement already
        const char* name = sqlite3_bind_parameter_name(stmt, static_cast<int>(number));
        if (name != nullptr && numbered_parameter(name) == number) continue;
        throw BridgeError("SQL parameter ?" + std::to_string(number) + " shares its place with " +
                          (name == nullptr ? std::string("?") : std::string(name)) +
                          "; write each parameter in one form");
    }
}

void bind_value(Statement& statement, int index, const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
            statement.bind(index, nullptr);
            return;
        case Type::string:
            statement.bind(index, std::string_view(value.get_ref<const std::string&>()));
            return;
        case Type::number_integer:
        case Type::number_unsigned:
        case Type::number_float:
            // Every number travels as REAL; the column's affinity decides what is stored.
            statement.bind(index, value.get<double>());
            return;
        default:
            statement.bind(index, value.dump());
            return;
    }
}

}  // namespace

void bind_parameters(Statement& statement, std::string_view sql, const nlohmann::json& values) {
    if (statement.empty()) return;
    sqlite3_stmt* stmt = statement.handle();
    const int count = sqlite3_bind_parameter_count(stmt);
    if (count == 0) return;
    refuse_folded_parameters(stmt, sql);

    const auto missing = [&](const std::string& shown) {
        return BridgeError("no value given for SQL parameter " + shown + " (" + std::to_string(values.size()) +
                           " values)");
    };
    // Numbered places first, so a missing value is reported under the name
    // the caller wrote; places without a name (bare "?", and the gaps below
    // a "?N") then take the values in order.
    std::vector<int> anonymous;
    for (int index = 1; index <= count; ++index) {
        const char* raw_name = sqlite3_bind_parameter_name(stmt, index);
        if (raw_name == nullptr) {
            anonymous.push_back(index);
            continue;
        }
        const std::size_t number = numbered_parameter(raw_name);
        if (number == 0) throw BridgeError(std::string("unsupported SQL parameter format: ") + raw_name);
        if (number > values.size()) throw missing(raw_name);
        bind_value(statement, index, values[number - 1]);
    }
    for (std::size_t next = 0; next < anonymous.size(); ++next) {
        if (next >= values.size()) throw missing("?");
        bind_value(statement, anonymous[next], values[next]);
    }
}

}  // namespace tessary::storage
