#pragma once

// An Ed25519 signing key for update packages (RFC 8032, pure Ed25519). The launcher only
// verifies; signing and key generation live here, with the packaging tool.
//
//   Tools::Ed25519Signer key = Tools::Ed25519Signer::Generate();
//   key.SavePrivateKey("package.key");                       // PEM (PKCS #8), mode 0600
//   std::string publicKey = key.PublicKeyBase64();           // the launcher's setting
//   std::vector<uint8_t> signature = key.Sign(manifestBytes); // 64 bytes
//
// Failures (a missing or unreadable key file, a key of another kind, OpenSSL failing) throw
// std::runtime_error with a message that names the file, never key bytes.

#include <openssl/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Tools {

class Ed25519Signer {
public:
    static Ed25519Signer Generate();
    static Ed25519Signer LoadPrivateKey(const std::filesystem::path& file);

    Ed25519Signer(Ed25519Signer&& other) noexcept;
    Ed25519Signer& operator=(Ed25519Signer&& other) noexcept;
    Ed25519Signer(const Ed25519Signer&) = delete;
    Ed25519Signer& operator=(const Ed25519Signer&) = delete;
    ~Ed25519Signer();

    // Writes the private key; the file is created readable by its owner only.
    void SavePrivateKey(const std::filesystem::path& file) const;

    // The 32 raw bytes of the public key, and their Base64 text.
    std::vector<uint8_t> PublicKey() const;
    std::string PublicKeyBase64() const;

    std::vector<uint8_t> Sign(std::span<const uint8_t> message) const;

private:
    explicit Ed25519Signer(EVP_PKEY* key) : key_(key) {}

    EVP_PKEY* key_;
};

}  // namespace Tools
