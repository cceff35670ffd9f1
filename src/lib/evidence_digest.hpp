#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The digest a printed report carries, so that a reader can tell whether two
// printouts, or a printout and the stored record, hold the same content.
namespace tessary::host {

// The canonical JSON text of `value` (RFC 8785): object members sorted by
// their keys as UTF-16 code units, no whitespace, strings escaped only where
// JSON requires, numbers written as ECMAScript writes them. The same value
// always gives the same text, whatever order its members came in.
// Throws std::invalid_argument for a number that is not finite.
std::string canonical_json(const nlohmann::json& value);

// SHA-256 of the canonical text, as 64 lowercase hexadecimal digits.
std::string evidence_digest(const nlohmann::json& value);

}  // namespace tessary::host
