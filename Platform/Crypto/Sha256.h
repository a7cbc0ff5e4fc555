#pragma once

// SHA-256 (FIPS 180-4), raw (32 bytes) or as lower-case hexadecimal text. Update packages list
// each file's SHA-256 in their signed manifest; this is how those entries are checked.
//
//   Crypto::Sha256::Digest raw = Crypto::Sha256::Hash(bytes);
//   std::string hex = Crypto::Sha256::Hex("abc");   // "ba7816bf...f20015ad"
//
// The calls, the incremental use and the errors are those of MessageDigest.

#include <cstddef>

#include "Platform/Crypto/MessageDigest.h"

namespace Crypto {

struct Sha256Kind {
    static constexpr size_t kDigestSize = 32;
    static const EVP_MD* Algorithm();
};

using Sha256 = MessageDigest<Sha256Kind>;

// Compiled once, in Sha256.cpp.
extern template class MessageDigest<Sha256Kind>;

}  // namespace Crypto
