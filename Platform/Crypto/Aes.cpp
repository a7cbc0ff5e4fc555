#include "Platform/Crypto/Aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>
#include <utility>

#include "Platform/Crypto/Bytes.h"
#include "Platform/Crypto/CryptoError.h"
#include "Platform/Crypto/Evp.h"

namespace Crypto {
namespace {

const EVP_CIPHER* CipherForKey(std::span<const uint8_t> key) {
    switch (key.size()) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            throw CryptoError(CryptoError::Code::BadKeyLength,
                              "AES key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
    }
}

void CheckIv(std::span<const uint8_t> iv) {
    if (iv.size() != Aes::kBlockSize) {
        throw CryptoError(CryptoError::Code::BadIvLength,
                          "AES-CBC IV must be 16 bytes, got " + std::to_string(iv.size()));
    }
}

// Owns the output buffer until it is handed back, and wipes it if it is not, so that a failed
// decryption leaves no plaintext behind in freed memory.
class OutputBuffer {
public:
    explicit OutputBuffer(size_t capacity) : bytes_(capacity) {}
    ~OutputBuffer() {
        if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
    }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    uint8_t* At(size_t offset) { return bytes_.data() + offset; }

    std::vector<uint8_t> Release(size_t size) {
        // Wipe the unused tail (padding that was stripped) before it leaves our control.
        if (size < bytes_.size()) OPENSSL_cleanse(bytes_.data() + size, bytes_.size() - size);
        bytes_.resize(size);
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
};

// One CBC pass over `input`. OpenSSL takes lengths as int, so longer inputs go in pieces.
std::vector<uint8_t> RunCbc(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                            std::span<const uint8_t> input) {
    const EVP_CIPHER* cipher = CipherForKey(key);
    CheckIv(iv);

    const detail::ErrorQueueMark mark;
    detail::CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) detail::ThrowLibraryError("EVP_CIPHER_CTX_new");
    if (EVP_CipherInit_ex2(context.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1) {
        detail::ThrowLibraryError("EVP_CipherInit_ex2");
    }
    // PKCS7 is OpenSSL's default padding; set it anyway so the contract does not hang on a default.
    EVP_CIPHER_CTX_set_padding(context.get(), 1);

    // Encryption adds up to one block; decryption never grows the data, but OpenSSL may write
    // a whole block ahead of what it returns, so both get one spare block.
    OutputBuffer output(input.size() + Aes::kBlockSize);
    size_t written = 0;
    for (size_t offset = 0; offset < input.size();) {
        const size_t piece = std::min(detail::kMaxChunk, input.size() - offset);
        int produced = 0;
        if (EVP_CipherUpdate(context.get(), output.At(written), &produced, input.data() + offset,
                             static_cast<int>(piece)) != 1) {
            detail::ThrowLibraryError("EVP_CipherUpdate");
        }
        written += static_cast<size_t>(produced);
        offset += piece;
    }
    int produced = 0;
    if (EVP_CipherFinal_ex(context.get(), output.At(written), &produced) != 1) {
        if (!encrypt) {
            // The length was checked beforehand, so a failed final block is bad padding.
            throw CryptoError(CryptoError::Code::BadPadding,
                              "AES-CBC decryption failed: bad padding (wrong key or IV, or damaged data)");
        }
        detail::ThrowLibraryError("EVP_CipherFinal_ex");
    }
    written += static_cast<size_t>(produced);
    return output.Release(written);
}

}  // namespace

std::vector<uint8_t> Aes::EncryptCbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                     std::span<const uint8_t> plain) {
    return RunCbc(true, key, iv, plain);
}

std::vector<uint8_t> Aes::EncryptCbc(std::string_view key, std::string_view iv, std::string_view plain) {
    return EncryptCbc(AsBytes(key), AsBytes(iv), AsBytes(plain));
}

std::vector<uint8_t> Aes::DecryptCbc(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                     std::span<const uint8_t> cipher) {
    if (cipher.empty() || cipher.size() % kBlockSize != 0) {
        // Key and IV are checked first so that a caller mistake is reported as such.
        CipherForKey(key);
        CheckIv(iv);
        throw CryptoError(CryptoError::Code::BadCiphertextLength,
                          "AES-CBC ciphertext must be a non-zero multiple of 16 bytes, got " +
                              std::to_string(cipher.size()));
    }
    return RunCbc(false, key, iv, cipher);
}

}  // namespace Crypto
