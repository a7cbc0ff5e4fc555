/*
 * Drives one OpenSSL digest context through repeated cycles of init, update and final.
 * Construction and Final both end in Start, so the object is ready for Update after either.
 */
#include "Platform/Crypto/EvpDigest.h"

#include <cassert>

namespace Crypto::detail {

EvpDigest::EvpDigest(const EVP_MD* algorithm) : algorithm_(algorithm), context_(EVP_MD_CTX_new()) {
    const ErrorQueueMark mark;
    if (!context_) ThrowLibraryError("EVP_MD_CTX_new");
    Start();
}

void EvpDigest::Start() {
    const ErrorQueueMark mark;
    if (EVP_DigestInit_ex2(context_.get(), algorithm_, nullptr) != 1) ThrowLibraryError("EVP_DigestInit_ex2");
}

void EvpDigest::Update(std::span<const uint8_t> bytes) {
    const ErrorQueueMark mark;
    if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1)
        ThrowLibraryError("EVP_DigestUpdate");
}

void EvpDigest::Final(std::span<uint8_t> out) {
    const ErrorQueueMark mark;
    // EVP_DigestFinal_ex is given no buffer length, so the caller must size the span: 32 bytes for
    // SHA-256.
    assert(out.size() == static_cast<size_t>(EVP_MD_get_size(algorithm_)));
    unsigned int written = 0;
    if (EVP_DigestFinal_ex(context_.get(), out.data(), &written) != 1)
        ThrowLibraryError("EVP_DigestFinal_ex");
    // A finalised context accepts no further updates until it is initialised again.
    Start();
}

}  // namespace Crypto::detail
