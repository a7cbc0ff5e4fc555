/*
 * Implements the crypto layer's shared error path and hex output. ThrowLibraryError has to read
 * the error queue before the caller's ErrorQueueMark is destroyed, because unwinding pops the
 * entries.
 */
#include "Platform/Crypto/Evp.h"

#include <openssl/err.h>

#include "Platform/Crypto/CryptoError.h"

namespace Crypto::detail {

ErrorQueueMark::ErrorQueueMark() noexcept { ERR_set_mark(); }

ErrorQueueMark::~ErrorQueueMark() { ERR_pop_to_mark(); }

void ThrowLibraryError(std::string_view operation) {
    // Peeking leaves the entry for the caller's mark to drop. Zero means no recorded reason, so
    // the message ends at "failed".
    const unsigned long error = ERR_peek_last_error();
    std::string message = "OpenSSL ";
    message += operation;
    message += " failed";
    if (error != 0) {
        char reason[256];
        ERR_error_string_n(error, reason, sizeof reason);
        message += ": ";
        message += reason;
    }
    throw CryptoError(CryptoError::Code::Library, message);
}

std::string ToLowerHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        // High nibble first: byte 0x3f becomes "3f".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

}  // namespace Crypto::detail
