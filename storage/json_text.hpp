#pragma once

#include <string>
#include <string_view>

namespace tessary::storage {

// Appends `text` as a JSON string literal. Bytes that are not valid UTF-8
// become U+FFFD, so the output is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

// Appends a finite double in its shortest round-trip form; non-finite values become null.
void append_json_double(std::string& out, double value);

void append_json_integer(std::string& out, long long value);

}  // namespace tessary::storage
