#include <windows.h>
// bcrypt.h needs the types windows.h declares.
#include <bcrypt.h>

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
    if (bytes.size() > std::numeric_limits<ULONG>::max()) throw std::runtime_error(std::string(name) + " digest: input too large");
    BCRYPT_ALG_HANDLE provider = nullptr;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0);
    if (!BCRYPT_SUCCESS(status)) fail(status);
    std::array<std::uint8_t, N> digest{};
    BCRYPT_HASH_HANDLE hash = nullptr;
    status = BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0);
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

}  // namespace tessary::storage
