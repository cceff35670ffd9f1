/*
 * Computes SHA-2 digests through OpenSSL's EVP interface, either in one call over a whole buffer
 * or piece by piece. The one-call functions share a template that creates, feeds and finishes its
 * own context. The hasher keeps its context in a heap State between calls: feed it the pieces in
 * byte order, then finish once. An OpenSSL failure on either path becomes a std::runtime_error.
 */
#include "sha_digest.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace tessary::storage {
namespace {

// N must match the algorithm's output size, because OpenSSL writes that many bytes into the array.
template <std::size_t N>
std::array<std::uint8_t, N> digest_of(const EVP_MD* algorithm, std::string_view bytes, const char* name) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<std::uint8_t, N> digest{};
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error(std::string(name) + " digest failed");
    }
    return digest;
}

}  // namespace

Sha384Digest sha384(std::string_view bytes) { return digest_of<48>(EVP_sha384(), bytes, "SHA-384"); }

Sha256Digest sha256(std::string_view bytes) { return digest_of<32>(EVP_sha256(), bytes, "SHA-256"); }

struct Sha256Hasher::State {
    EVP_MD_CTX* context = nullptr;
    bool finished = false;
};

Sha256Hasher::Sha256Hasher() : state_(new State) {
    state_->context = EVP_MD_CTX_new();
    if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        // A constructor that throws gets no destructor call, so both allocations are released
        // here. Freeing a null context does nothing.
        EVP_MD_CTX_free(state_->context);
        delete state_;
        throw std::runtime_error("SHA-256 digest failed");
    }
}

Sha256Hasher::~Sha256Hasher() {
    EVP_MD_CTX_free(state_->context);
    delete state_;
}

void Sha256Hasher::update(std::string_view bytes) {
    if (state_->finished || EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("SHA-256 digest failed");
    }
}

Sha256Digest Sha256Hasher::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (state_->finished || EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    // Set only after success; from then on update() and a second finish() throw instead of
    // touching a finalized context.
    state_->finished = true;
    return digest;
}

}  // namespace tessary::storage
