/*
 * Fills a buffer with one call to the CNG system generator.
 */
#include <windows.h>
// bcrypt.h needs the types windows.h declares.
#include <bcrypt.h>

#include <limits>
#include <stdexcept>

#include "random_bytes.hpp"

namespace tessary::host {

void fill_random(unsigned char* bytes, std::size_t size) {
    // The length parameter is a ULONG; the cast below would shorten a larger size and leave the
    // tail unfilled.
    if (size > std::numeric_limits<ULONG>::max()) throw std::runtime_error("too many random bytes asked for");
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        throw std::runtime_error("no random bytes from the system");
    }
}

}  // namespace tessary::host
