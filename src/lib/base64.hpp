#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary::host {

// Base64 with the standard alphabet and '=' padding (RFC 4648, section 4):
// the form the page's btoa and atob use.
std::string base64_encode(std::string_view bytes);

// The bytes, or none for text that is not canonical base64: a length that is
// not a multiple of four, a character outside the alphabet, padding anywhere
// but the end, or padding bits that are not zero.
std::optional<std::string> base64_decode(std::string_view text);

// The most bytes that `text_size` characters of base64 can decode to.
constexpr std::size_t base64_decoded_limit(std::size_t text_size) { return text_size / 4 * 3; }

}  // namespace tessary::host
