#pragma once

// The one exception type of the crypto layer. It carries a code so that callers (and tests) can
// tell a caller mistake (a key of the wrong size) from bad input data (a ciphertext that does
// not decrypt) without matching message texts.
//
// Messages name sizes and what went wrong, never key, IV or plaintext bytes: they are safe to
// write to a log.
//
//   try {
//       auto plain = Crypto::Aes::DecryptCbc(key, iv, cipher);
//   } catch (const Crypto::CryptoError& error) {
//       if (error.code() == Crypto::CryptoError::Code::BadPadding) { ... }
//   }

#include <stdexcept>
#include <string>

namespace Crypto {

class CryptoError : public std::runtime_error {
public:
    enum class Code {
        BadKeyLength,         // the key is not a size the cipher takes
        BadIvLength,          // the initialisation vector is not one block long
        BadCiphertextLength,  // the ciphertext is empty or not a whole number of blocks
        BadPadding,           // the last block's padding is wrong (often a wrong key or IV)
        Library,              // OpenSSL failed for another reason (out of memory, missing algorithm)
    };

    CryptoError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}

    Code code() const noexcept { return code_; }

private:
    Code code_;
};

}  // namespace Crypto
