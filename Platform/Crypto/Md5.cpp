#include "Platform/Crypto/Md5.h"

#include "Platform/Crypto/Bytes.h"

namespace Crypto {

Md5::Md5() : digest_(EVP_md5()) {}

Md5& Md5::Update(std::span<const uint8_t> bytes) {
    digest_.Update(bytes);
    return *this;
}

Md5& Md5::Update(std::string_view text) { return Update(AsBytes(text)); }

Md5::Digest Md5::Final() {
    Digest digest;
    digest_.Final(digest);
    return digest;
}

std::string Md5::FinalHex() { return detail::ToLowerHex(Final()); }

Md5::Digest Md5::Hash(std::span<const uint8_t> bytes) { return Md5().Update(bytes).Final(); }

std::string Md5::Hex(std::span<const uint8_t> bytes) { return detail::ToLowerHex(Hash(bytes)); }

std::string Md5::Hex(std::string_view text) { return Md5().Update(text).FinalHex(); }

}  // namespace Crypto
