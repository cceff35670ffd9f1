#pragma once

#include <cstddef>

namespace tessary::host {

// Fills `size` bytes with the system's cryptographic randomness: getrandom on
// Linux, the CNG system generator on Windows. Throws std::runtime_error.
void fill_random(unsigned char* bytes, std::size_t size);

}  // namespace tessary::host
