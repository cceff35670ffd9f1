/*
 * Computes SHA-384 and SHA-256 through Windows CNG, either over a whole buffer or piece by piece.
 * The one-shot functions share digest_of, which opens a provider and a hash and closes what it
 * opened before it returns or reports a failing status. Sha256Hasher keeps the same two handles in
 * its State from construction to destruction; update may be called repeatedly, then finish once,
 * after which both calls throw.
 */
#include <windows.h>
// bcrypt.h needs the types windows.h declares.
#include <bcrypt.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "sha_digest.hpp"

namespace tessary::storage {
namespace {

// The system's CNG providers; the algorithm handles it makes are thread-safe
// and cheap to open, so each digest opens its own.
template <std::size_t N>
std::array<std::uint8_t, N> digest_of(LPCWSTR algorithm, std::string_view bytes, const char* name) {
    const auto fail = [name](NTSTATUS status) {
        throw std::runtime_error(std::string(name) + " digest failed (status " + std::to_string(static_cast<long>(status)) + ")");
    };
    // CNG takes the length as a ULONG, so the cast below would cut a longer input short; it is
    // refused here, not hashed in pieces.
    if (bytes.size() > std::numeric_limits<ULONG>::max()) throw std::runtime_error(std::string(name) + " digest: input too large");
    BCRYPT_ALG_HANDLE provider = nullptr;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0);
    if (!BCRYPT_SUCCESS(status)) fail(status);
    std::array<std::uint8_t, N> digest{};
    BCRYPT_HASH_HANDLE hash = nullptr;
    status = BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0);
    // From here status carries the first failure past the cleanup, so the throw comes only after
    // the handles are released.
    if (BCRYPT_SUCCESS(status)) {
        status = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                static_cast<ULONG>(bytes.size()), 0);
        if (BCRYPT_SUCCESS(status)) status = BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(provider, 0);
    if (!BCRYPT_SUCCESS(status)) fail(status);
    return digest;
}

}  // namespace

Sha384Digest sha384(std::string_view bytes) { return digest_of<48>(BCRYPT_SHA384_ALGORITHM, bytes, "SHA-384"); }

Sha256Digest sha256(std::string_view bytes) { return digest_of<32>(BCRYPT_SHA256_ALGORITHM, bytes, "SHA-256"); }

// Defined here so that the header needs no Windows types.
struct Sha256Hasher::State {
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool finished = false;
};

namespace {

[[noreturn]] void hasher_failed(NTSTATUS status) {
    throw std::runtime_error("SHA-256 digest failed (status " + std::to_string(static_cast<long>(status)) + ")");
}

}  // namespace

Sha256Hasher::Sha256Hasher() : state_(new State) {
    NTSTATUS status = BCryptOpenAlgorithmProvider(&state_->provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    if (BCRYPT_SUCCESS(status)) status = BCryptCreateHash(state_->provider, &state_->hash, nullptr, 0, nullptr, 0, 0);
    if (!BCRYPT_SUCCESS(status)) {
        // The destructor does not run when a constructor throws, so whatever was opened has to be
        // released here.
        if (state_->provider != nullptr) BCryptCloseAlgorithmProvider(state_->provider, 0);
        delete state_;
        hasher_failed(status);
    }
}

Sha256Hasher::~Sha256Hasher() {
    // The hash goes before the provider it was created from.
    BCryptDestroyHash(state_->hash);
    BCryptCloseAlgorithmProvider(state_->provider, 0);
    delete state_;
}

void Sha256Hasher::update(std::string_view bytes) {
    if (state_->finished) throw std::runtime_error("SHA-256 digest failed: already finished");
    // CNG takes at most a ULONG at a time.
    while (!bytes.empty()) {
        // An input of 5,368,709,120 bytes goes in as 4,294,967,295 and then 1,073,741,825; the
        // split does not change the digest.
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::numeric_limits<ULONG>::max());
        const NTSTATUS status = BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                               static_cast<ULONG>(piece), 0);
        if (!BCRYPT_SUCCESS(status)) hasher_failed(status);
        bytes.remove_prefix(piece);
    }
}

Sha256Digest Sha256Hasher::finish() {
    if (state_->finished) throw std::runtime_error("SHA-256 digest failed: already finished");
    Sha256Digest digest{};
    const NTSTATUS status = BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (!BCRYPT_SUCCESS(status)) hasher_failed(status);
    state_->finished = true;
    return digest;
}

}  // namespace tessary::storage
