#pragma once

// Internal to Platform/Crypto: owning handles for OpenSSL's EVP objects and the shared error
// path. Every EVP object this layer creates lives in one of these handles, so that an early
// return or an exception frees it (and, for cipher contexts, wipes the key schedule).

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Crypto::detail {

template <typename T, void (*Free)(T*)>
struct EvpDeleter {
    void operator()(T* object) const noexcept { Free(object); }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, EvpDeleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, EvpDeleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using PublicKey = std::unique_ptr<EVP_PKEY, EvpDeleter<EVP_PKEY, EVP_PKEY_free>>;

// Every operation of this layer holds one of these while it calls OpenSSL. On leaving, it drops
// the entries that the operation left on the thread's OpenSSL error queue, and only those: a
// stale entry could otherwise surface later in an unrelated TLS call (libcurl and the HTTPS
// server read the same queue), while entries from before belong to someone else.
class ErrorQueueMark {
public:
    ErrorQueueMark() noexcept;
    ~ErrorQueueMark();
    ErrorQueueMark(const ErrorQueueMark&) = delete;
    ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;
};

// Throws CryptoError(Code::Library) naming `operation` and OpenSSL's reason for the most recent
// failure. Call it with an ErrorQueueMark in scope.
[[noreturn]] void ThrowLibraryError(std::string_view operation);

// Two lower-case hexadecimal digits per byte, in order.
std::string ToLowerHex(std::span<const uint8_t> bytes);

// OpenSSL takes lengths as int in its cipher calls; longer inputs are fed in pieces of this size.
inline constexpr size_t kMaxChunk = size_t{1} << 30;

}  // namespace Crypto::detail
