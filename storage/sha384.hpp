#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tessary::storage {

using Sha384Digest = std::array<std::uint8_t, 48>;

// SHA-384 (FIPS 180-4) of the given bytes, through OpenSSL's EVP interface.
Sha384Digest sha384(std::string_view bytes);

}  // namespace tessary::storage
