#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace tessary::storage {

class Statement;

// Binds a JSON list of values to the statement's parameters.
// "$N" and "?N" take the N-th value (from 1), a bare "?" takes the next one;
// null -> NULL, string -> TEXT, number -> REAL, anything else -> its JSON text.
// `sql` is the statement's own text, read to find "?N" forms that SQLite
// folded into the place of another parameter. Any other parameter form, such
// a fold, or too few values throws BridgeError.
void bind_parameters(Statement& statement, std::string_view sql, const nlohmann::json& values);

}  // namespace tessary::storage
