#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary::storage {

using Sha384Digest = std::array<std::uint8_t, 48>;
using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-384 and SHA-256 (FIPS 180-4) of the given bytes: OpenSSL on Linux, CNG on Windows.
Sha384Digest sha384(std::string_view bytes);
Sha256Digest sha256(std::string_view bytes);

// SHA-256 of bytes that arrive in pieces, so a large file is hashed as it
// streams past and never held whole. Throws std::runtime_error on failure.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;

    void update(std::string_view bytes);
    // The digest of everything given; the hasher is spent afterwards.
    Sha256Digest finish();

private:
    struct State;
    State* state_;
};

// Lowercase hexadecimal, two digits a byte.
template <std::size_t N>
std::string hex_text(const std::array<std::uint8_t, N>& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * N);
    for (const std::uint8_t byte : digest) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

}  // namespace tessary::storage
