#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary::host {

// Fills `size` bytes with the system's cryptographic randomness: getrandom on
// Linux, the CNG system generator on Windows. Throws std::runtime_error.
void fill_random(unsigned char* bytes, std::size_t size);

// `prefix` and 128 random bits in hex: an id or a token no one can guess.
inline std::string random_id(std::string_view prefix) {
    unsigned char bytes[16];
    fill_random(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(prefix);
    for (const unsigned char byte : bytes) {
        id.push_back(kHex[byte >> 4]);
        id.push_back(kHex[byte & 0x0f]);
    }
    return id;
}

}  // namespace tessary::host
