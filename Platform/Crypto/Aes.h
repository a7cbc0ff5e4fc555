#pragma once

// AES in CBC mode with PKCS7 padding (RFC 5652, section 6.3). The key size picks the cipher:
// 16 bytes AES-128, 24 bytes AES-192, 32 bytes AES-256; the IV is one 16-byte block. The
// ciphertext is the padded plaintext, 16 * (floor(n / 16) + 1) bytes for n plaintext bytes,
// with no header and no stored IV.
//
//   // key and iv are texts whose UTF-8 bytes are used (see Bytes.h for the byte views)
//   std::vector<uint8_t> cipher = Crypto::Aes::EncryptCbc(key, iv, "abc");
//   std::vector<uint8_t> plain = Crypto::Aes::DecryptCbc(Crypto::AsBytes(key), Crypto::AsBytes(iv), cipher);
//
// CBC without a MAC gives secrecy only: it does not show that a ciphertext is unchanged, and a
// wrong key is detected only by chance, through bad padding (about 255 times in 256). Do not
// report padding failures to a remote party, which would make a padding oracle.
//
// Every call builds and frees its own OpenSSL context, so calls are independent and may run on
// any thread. Errors throw CryptoError; its message never contains key, IV or data bytes.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Crypto {

class Aes {
public:
    static constexpr size_t kBlockSize = 16;

    // Throws CryptoError: Code::BadKeyLength for a key that is not 16, 24 or 32 bytes,
    // Code::BadIvLength for an IV that is not 16 bytes.
    static std::vector<uint8_t> EncryptCbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                           std::span<const uint8_t> plain);
    // The same over the UTF-8 bytes of each text.
    static std::vector<uint8_t> EncryptCbc(std::string_view key, std::string_view iv, std::string_view plain);

    // Throws CryptoError: Code::BadKeyLength and Code::BadIvLength as above,
    // Code::BadCiphertextLength for a ciphertext that is empty or not a whole number of blocks,
    // Code::BadPadding when the last block does not end in valid PKCS7 padding (a wrong key or
    // IV, or damaged data). No partly decrypted bytes are returned or left in memory on failure.
    static std::vector<uint8_t> DecryptCbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                           std::span<const uint8_t> cipher);
};

}  // namespace Crypto
