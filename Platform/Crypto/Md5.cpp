/*
 * Supplies OpenSSL's MD5 to MessageDigest and instantiates the template for it.
 */
#include "Platform/Crypto/Md5.h"

#include <openssl/evp.h>

namespace Crypto {

const EVP_MD* Md5Kind::Algorithm() { return EVP_md5(); }

template class MessageDigest<Md5Kind>;

}  // namespace Crypto
