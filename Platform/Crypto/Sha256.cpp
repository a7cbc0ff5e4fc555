/*
 * Supplies OpenSSL's SHA-256 to MessageDigest and instantiates the template for it.
 */
#include "Platform/Crypto/Sha256.h"

#include <openssl/evp.h>

namespace Crypto {

const EVP_MD* Sha256Kind::Algorithm() { return EVP_sha256(); }

template class MessageDigest<Sha256Kind>;

}  // namespace Crypto
