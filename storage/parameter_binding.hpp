#pragma once

#include <nlohmann/json_fwd.hpp>

namespace tessary::storage {

class Statement;

// Binds a JSON list of values to the statement's parameters.
// "$N" and "?N" take the N-th value (from 1), a bare "?" takes the next one;
// null -> NULL, string -> TEXT, number -> REAL, anything else -> its JSON text.
// Any other parameter form, or too few values, throws BridgeError.
void bind_parameters(Statement& statement, const nlohmann::json& values);

}  // namespace tessary::storage
