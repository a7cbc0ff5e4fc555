#include "Platform/Crypto/Sha256.h"

#include "Platform/Crypto/Bytes.h"

namespace Crypto {

Sha256::Sha256() : digest_(EVP_sha256()) {}

Sha256& Sha256::Update(std::span<const uint8_t> bytes) {
    digest_.Update(bytes);
    return *this;
}

Sha256& Sha256::Update(std::string_view text) { return Update(AsBytes(text)); }

Sha256::Digest Sha256::Final() {
    Digest digest;
    digest_.Final(digest);
    return digest;
}

std::string Sha256::FinalHex() { return detail::ToLowerHex(Final()); }

Sha256::Digest Sha256::Hash(std::span<const uint8_t> bytes) { return Sha256().Update(bytes).Final(); }

std::string Sha256::Hex(std::span<const uint8_t> bytes) { return detail::ToLowerHex(Hash(bytes)); }

std::string Sha256::Hex(std::string_view text) { return Sha256().Update(text).FinalHex(); }

}  // namespace Crypto
