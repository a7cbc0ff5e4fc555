#pragma once

// SHA-256 (FIPS 180-4), raw (32 bytes) or as lower-case hexadecimal text. Update packages list
// each file's SHA-256 in their signed manifest; this is how those entries are checked.
//
// One-shot:
//   Crypto::Sha256::Digest raw = Crypto::Sha256::Hash(bytes);
//   std::string hex = Crypto::Sha256::Hex("abc");   // "ba7816bf...f20015ad"
// Incremental:
//   Crypto::Sha256 sha;
//   sha.Update(head).Update(tail);
//   std::string hex = sha.FinalHex();               // the object is ready for a new stream
//
// An object is not thread-safe; separate objects and the static calls may be used from any
// thread. Errors from OpenSSL (out of memory) throw CryptoError with Code::Library.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Crypto/EvpDigest.h"

namespace Crypto {

class Sha256 {
public:
    static constexpr size_t kDigestSize = 32;
    using Digest = std::array<uint8_t, kDigestSize>;

    Sha256();

    Sha256& Update(std::span<const uint8_t> bytes);
    Sha256& Update(std::string_view text);

    // The digest of everything passed to Update since construction or the last Final; the
    // object then starts a new, empty stream.
    Digest Final();
    std::string FinalHex();

    static Digest Hash(std::span<const uint8_t> bytes);
    static std::string Hex(std::span<const uint8_t> bytes);
    static std::string Hex(std::string_view text);

private:
    detail::EvpDigest digest_;
};

}  // namespace Crypto
