#pragma once

// Internal to Platform/Crypto: the incremental message digest under MessageDigest, kept out of the
// template so that the OpenSSL calls are compiled once for every algorithm.
// One object hashes one stream at a time; Final hands out the digest and starts a new stream.
// Not thread-safe; a moved-from object may only be destroyed or assigned to.

#include <openssl/evp.h>

#include <cstdint>
#include <span>

#include "Platform/Crypto/Evp.h"

namespace Crypto::detail {

class EvpDigest {
public:
    // Throws CryptoError(Code::Library) when OpenSSL cannot provide the algorithm.
    explicit EvpDigest(const EVP_MD* algorithm);

    void Update(std::span<const uint8_t> bytes);

    // Writes the digest of everything passed to Update since the last Final into `out`, whose
    // size must be the algorithm's digest size, then starts over.
    void Final(std::span<uint8_t> out);

private:
    void Start();

    const EVP_MD* algorithm_;
    DigestContext context_;
};

}  // namespace Crypto::detail
