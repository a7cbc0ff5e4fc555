#include "Platform/Crypto/Ed25519.h"

#include <openssl/evp.h>

#include "Platform/Crypto/Evp.h"

namespace Crypto {

bool Ed25519::Verify(std::span<const uint8_t> publicKey, std::span<const uint8_t> message,
                     std::span<const uint8_t> signature) noexcept {
    if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize) return false;

    // A mismatch leaves an entry on the error queue; here it is an answer, not an error.
    const detail::ErrorQueueMark mark;
    detail::PublicKey key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    detail::DigestContext context(EVP_MD_CTX_new());
    // Ed25519 hashes internally, so no digest is named; the one-shot call is the only form it takes.
    bool verified =
        key && context &&
        EVP_DigestVerifyInit_ex(context.get(), nullptr, nullptr, nullptr, nullptr, key.get(), nullptr) == 1;
    if (verified) {
        // An empty span may have no storage; OpenSSL wants a pointer even for zero bytes.
        static constexpr uint8_t kNothing = 0;
        const uint8_t* data = message.empty() ? &kNothing : message.data();
        verified =
            EVP_DigestVerify(context.get(), signature.data(), signature.size(), data, message.size()) == 1;
    }
    return verified;
}

}  // namespace Crypto
