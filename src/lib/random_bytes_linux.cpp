/*
 * Fills a buffer from getrandom, looping until it is full.
 */
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "random_bytes.hpp"

namespace tessary::host {

void fill_random(unsigned char* bytes, std::size_t size) {
    for (std::size_t filled = 0; filled < size;) {
        // A call may return fewer bytes than asked for, so the next starts after those already
        // filled.
        const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes from the system");
        }
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace tessary::host
