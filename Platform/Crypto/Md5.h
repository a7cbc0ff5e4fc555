#pragma once

// MD5 (RFC 1321) as lower-case hexadecimal text, or raw. Used to tell one build of a file from
// another, never for security: MD5 collisions are cheap to make, so nothing that must resist an
// attacker may rely on it (package integrity uses Sha256 and Ed25519).
//
// One-shot:
//   std::string hex = Crypto::Md5::Hex(bytes);          // "d41d8cd98f00b204e9800998ecf8427e" for none
// Incremental, for files read in pieces:
//   Crypto::Md5 md5;
//   while (auto piece = reader.Next()) md5.Update(*piece);
//   std::string hex = md5.FinalHex();                   // the object is ready for a new stream
//
// An object is not thread-safe; separate objects and the static calls may be used from any
// thread. Errors from OpenSSL (out of memory, the algorithm disabled) throw CryptoError with
// Code::Library.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Crypto/EvpDigest.h"

namespace Crypto {

class Md5 {
public:
    static constexpr size_t kDigestSize = 16;
    using Digest = std::array<uint8_t, kDigestSize>;

    Md5();

    Md5& Update(std::span<const uint8_t> bytes);
    Md5& Update(std::string_view text);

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
