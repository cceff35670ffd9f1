/*
 * Hashes a whole byte string in one call, with an OpenSSL context that is freed on every way out,
 * the throw included.
 */
#include "sha384.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace tessary::storage {

Sha384Digest sha384(std::string_view bytes) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    Sha384Digest digest{};
    unsigned int length = 0;
    // The chain stops at the first failure, so a null context never reaches the digest calls.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha384(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("SHA-384 digest failed");
    }
    return digest;
}

}  // namespace tessary::storage
