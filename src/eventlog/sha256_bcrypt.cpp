#include <windows.h>
// after windows.h, whose types it uses
#include <bcrypt.h>

#include <algorithm>

#include "eventlog/sha256.h"

namespace bw {
namespace {

// The digest of `data` into `digest`; false when the provider refused a step.
bool Digest(const std::uint8_t* data, std::size_t size, unsigned char (&digest)[32]) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    // Fed in pieces: the call takes a 32-bit length.
    for (std::size_t at = 0; ok && at < size;) {
        const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size - at, 1u << 30));
        ok = BCryptHashData(hash, const_cast<PUCHAR>(data + at), piece, 0) == 0;
        at += piece;
    }
    ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok;
}

}  // namespace

// The Windows build has no Qt: the system's own cryptography provider hashes instead.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size) {
    unsigned char digest[32] = {};
    if (!Digest(data, size, digest)) return std::string(64, '?');
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

}  // namespace bw
