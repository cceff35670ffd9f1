#pragma once

#include <cstddef>
#include <string_view>

namespace tessary::storage {

// Length of the valid UTF-8 sequence of two to four bytes that starts at
// text[i], or 0 when there is none (ASCII bytes included). Overlong forms,
// surrogates and values past U+10FFFF are not valid.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// True when every byte of `text` belongs to a valid UTF-8 sequence.
bool is_valid_utf8(std::string_view text);

}  // namespace tessary::storage
