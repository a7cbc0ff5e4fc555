#pragma once

// MD5 (RFC 1321) as lower-case hexadecimal text, or raw. Used to tell one build of a file from
// another, never for security: MD5 collisions are cheap to make, so nothing that must resist an
// attacker may rely on it (package integrity uses Sha256 and Ed25519).
//
//   std::string hex = Crypto::Md5::Hex(bytes);          // "d41d8cd98f00b204e9800998ecf8427e" for none
//
// The calls, the incremental use and the errors are those of MessageDigest.

#include <cstddef>

#include "Platform/Crypto/MessageDigest.h"

namespace Crypto {

struct Md5Kind {
    static constexpr size_t kDigestSize = 16;
    static const EVP_MD* Algorithm();
};

using Md5 = MessageDigest<Md5Kind>;

// Compiled once, in Md5.cpp.
extern template class MessageDigest<Md5Kind>;

}  // namespace Crypto
