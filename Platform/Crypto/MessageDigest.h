#pragma once

// A message digest over OpenSSL, raw or as lower-case hexadecimal text, for one algorithm named
// by `Kind`. Md5 and Sha256 are this template with their algorithm; the template keeps the two
// from drifting apart. A Kind provides:
//   static constexpr size_t kDigestSize;   // bytes in one digest
//   static const EVP_MD* Algorithm();      // OpenSSL's description of the algorithm
//
// One-shot:
//   Crypto::Sha256::Digest raw = Crypto::Sha256::Hash(bytes);
//   std::string hex = Crypto::Md5::Hex(text);
// Incremental, for files read in pieces:
//   Crypto::Sha256 sha;
//   while (auto piece = reader.Next()) sha.Update(*piece);
//   std::string hex = sha.FinalHex();      // the object is ready for a new stream
//
// An object is not thread-safe; separate objects and the static calls may be used from any
// thread. Errors from OpenSSL (out of memory, the algorithm disabled) throw CryptoError with
// Code::Library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Crypto/Bytes.h"
#include "Platform/Crypto/EvpDigest.h"

namespace Crypto {

template <typename Kind>
class MessageDigest {
public:
    static constexpr size_t kDigestSize = Kind::kDigestSize;
    using Digest = std::array<uint8_t, kDigestSize>;

    MessageDigest() : digest_(Kind::Algorithm()) {}

    MessageDigest& Update(std::span<const uint8_t> bytes) {
        digest_.Update(bytes);
        return *this;
    }
    MessageDigest& Update(std::string_view text) { return Update(AsBytes(text)); }

    // The digest of everything passed to Update since construction or the last Final; the
    // object then starts a new, empty stream.
    Digest Final() {
        Digest digest;
        digest_.Final(digest);
        return digest;
    }
    std::string FinalHex() { return detail::ToLowerHex(Final()); }

    static Digest Hash(std::span<const uint8_t> bytes) { return MessageDigest().Update(bytes).Final(); }
    static std::string Hex(std::span<const uint8_t> bytes) { return detail::ToLowerHex(Hash(bytes)); }
    static std::string Hex(std::string_view text) { return MessageDigest().Update(text).FinalHex(); }

private:
    detail::EvpDigest digest_;
};

}  // namespace Crypto
