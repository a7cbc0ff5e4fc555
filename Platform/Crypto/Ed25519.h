#pragma once

// Ed25519 signature verification (RFC 8032, pure Ed25519 without context or prehash). Update
// packages carry an Ed25519 signature over their manifest; this checks it against the
// package-signing public key.
//
//   if (!Crypto::Ed25519::Verify(publicKey, manifestBytes, signatureBytes)) { reject the package }
//
// Verify never throws and reports every failure as false: a key that is not 32 bytes, a
// signature that is not 64 bytes, a key that is not a valid curve point, a signature that does
// not match, and OpenSSL failing to set up. It leaves nothing on the thread's OpenSSL error
// queue. Safe to call from any thread.

#include <cstdint>
#include <span>

namespace Crypto {

class Ed25519 {
public:
    static constexpr size_t kPublicKeySize = 32;
    static constexpr size_t kSignatureSize = 64;

    static bool Verify(std::span<const uint8_t> publicKey, std::span<const uint8_t> message,
                       std::span<const uint8_t> signature) noexcept;
};

}  // namespace Crypto
