/*
 * Checks AES-CBC encryption and decryption with PKCS7 padding against known answers, then the
 * errors for bad input. The good cases encrypt, compare with a fixed ciphertext or length, and
 * decrypt back to the start. The error cases change one input at a time and go through
 * ExpectCryptoError, which checks the error code and hands back the message for closer checks. Key
 * and IV are fixed, since the expected ciphertexts hold for that pair alone.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Platform/Crypto/Aes.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/Bytes.h"
#include "Platform/Crypto/CryptoError.h"
#include "tests/Platform/Crypto/TestBytes.h"

namespace {

using Crypto::Aes;
using Crypto::AsBytes;
using Crypto::CryptoError;

// The string cipher's default key and IV, as their ASCII bytes.
constexpr std::string_view kKey = "RvKwTplEnoBadQux";
// Sixteen characters each: the key length selects AES-128, and the IV has to fill exactly one
// block.
constexpr std::string_view kIv = "4071826395048172";

struct TextCase {
    std::string plain;
    const char* base64;
    // googletest calls PrintTo to show the parameter, here as its plain text.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.plain << '"'; }
};

class AesStringCipherTest : public testing::TestWithParam<TextCase> {};

TEST_P(AesStringCipherTest, EncryptsToKnownAnswerAndBack) {
    // Encryption accepts text directly, while decryption is given bytes and returns bytes, hence
    // AsBytes and ToString on the way back.
    const auto cipher = Aes::EncryptCbc(kKey, kIv, GetParam().plain);
    EXPECT_EQ(Crypto::Base64::Encode(cipher), GetParam().base64);
    EXPECT_EQ(Crypto::ToString(Aes::DecryptCbc(AsBytes(kKey), AsBytes(kIv), cipher)), GetParam().plain);
}

// Known answers from `openssl enc -aes-128-cbc` with the same key and IV.
INSTANTIATE_TEST_SUITE_P(
    Aes128, AesStringCipherTest,
    testing::Values(TextCase{"", "YAEmbxv2yGeZ46mvqptZ1g=="}, TextCase{"abc", "i/1mxqcXKExgKWYq5egM2Q=="},
                    // A whole block of input gains a whole block of padding.
                    TextCase{"0123456789abcdef", "gjHJqLPNpNcldT+Dl6WI/lB9IAvKLhGBwatzeGosxHQ="},
                    TextCase{"héllo wörld ✓ 日本", "3fR/6qh4lhka/UyFV8yKLKIPYWj5YEcEr/kKVpVPC2c="}));

TEST(AesTest, CiphertextIsThePaddedLength) {
    // The range crosses the block boundaries at 16 and 32. Padding is always added, so 15 bytes
    // give 16, 16 give 32 and 33 give 48.
    for (size_t n = 0; n <= 33; ++n) {
        const std::string plain(n, 'x');
        const auto cipher = Aes::EncryptCbc(kKey, kIv, plain);
        EXPECT_EQ(cipher.size(), 16 * (n / 16 + 1)) << n << " bytes";
        EXPECT_EQ(Crypto::ToString(Aes::DecryptCbc(AsBytes(kKey), AsBytes(kIv), cipher)), plain);
    }
}

struct KeyCase {
    const char* name;
    const char* keyHex;
    const char* cipherHex;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class AesLongerKeyTest : public testing::TestWithParam<KeyCase> {};

// NIST SP 800-38A, F.2.3 (CBC-AES192) and F.2.5 (CBC-AES256), first two blocks: the first 32
// bytes of the ciphertext are NIST's; the third block is the encrypted padding block, taken from
// `openssl enc`.
TEST_P(AesLongerKeyTest, MatchesNistVectorPlusPaddingBlock) {
    // The same call serves both rows; the variant follows from the key, 24 bytes for AES-192 and
    // 32 for AES-256. The 32 bytes of plaintext fill two blocks, so padding adds a third and the
    // ciphertext has 48 bytes.
    const auto key = CryptoTest::FromHex(GetParam().keyHex);
    const auto iv = CryptoTest::FromHex("000102030405060708090a0b0c0d0e0f");
    const auto plain =
        CryptoTest::FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const auto cipher = Aes::EncryptCbc(key, iv, plain);
    EXPECT_EQ(cipher, CryptoTest::FromHex(GetParam().cipherHex));
    EXPECT_EQ(Aes::DecryptCbc(key, iv, cipher), plain);
}

// The row names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Nist, AesLongerKeyTest,
    testing::Values(KeyCase{"Aes192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
                            "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
                            "c81ca99c3a1e883fa8d834316a2275ec"},
                    KeyCase{"Aes256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
                            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                            "3a3aa5e0213db1a9901f9036cf5102d2"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// Runs `call`, expecting a CryptoError with `code`; returns its message for further checks.
template <typename Call>
std::string ExpectCryptoError(Call call, CryptoError::Code code) {
    // Another exception type is not caught here and fails the test through googletest. EXPECT is
    // used because the ASSERT macros need a function that returns void.
    try {
        call();
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.code(), code) << error.what();
        return error.what();
    }
    ADD_FAILURE() << "no CryptoError";
    // An empty message also makes the callers' searches for expected text fail.
    return {};
}

TEST(AesErrorTest, KeyOfWrongLengthIsRejectedWithoutEchoingIt) {
    // One whole block, so the ciphertext length cannot be the reason for the rejection.
    const std::vector<uint8_t> cipher(16);
    // Lengths 0, 15, 17 and 33: just off the valid 16 and 32, and no key at all.
    for (const std::string_view key :
         {std::string_view{}, kKey.substr(0, 15), std::string_view("RvKwTplEnoBadQuxX"),
          std::string_view("RvKwTplEnoBadQuxRvKwTplEnoBadQuxX")}) {
        const std::string message =
            ExpectCryptoError([&] { Aes::EncryptCbc(key, kIv, "abc"); }, CryptoError::Code::BadKeyLength);
        EXPECT_NE(message.find("got " + std::to_string(key.size())), std::string::npos) << message;
        // An empty string is found in any message, so the echo check would fail for the empty key.
        // Eight characters are enough to catch a key that is quoted only in part.
        if (!key.empty()) {
            EXPECT_EQ(message.find(key.substr(0, 8)), std::string::npos) << message;
        }
        ExpectCryptoError([&] { Aes::DecryptCbc(AsBytes(key), AsBytes(kIv), cipher); },
                          CryptoError::Code::BadKeyLength);
    }
}

TEST(AesErrorTest, IvOfWrongLengthIsRejected) {
    const std::vector<uint8_t> cipher(16);
    // Lengths 0, 15 and 17, around the one valid length.
    for (const std::string_view iv :
         {std::string_view{}, kIv.substr(0, 15), std::string_view("40718263950481720")}) {
        const std::string message =
            ExpectCryptoError([&] { Aes::EncryptCbc(kKey, iv, "abc"); }, CryptoError::Code::BadIvLength);
        EXPECT_NE(message.find("IV must be 16 bytes, got " + std::to_string(iv.size())), std::string::npos)
            << message;
        ExpectCryptoError([&] { Aes::DecryptCbc(AsBytes(kKey), AsBytes(iv), cipher); },
                          CryptoError::Code::BadIvLength);
    }
}

TEST(AesErrorTest, CiphertextThatIsNotWholeBlocksIsRejected) {
    const auto cipher = Aes::EncryptCbc(kKey, kIv, "0123456789abcdef");  // 32 bytes
    // 16 is left out because it passes the length check. Zero is a multiple of 16 but still
    // invalid, since even empty text encrypts to one block.
    for (const size_t size : {size_t{0}, size_t{15}, size_t{17}, size_t{31}}) {
        const std::string message = ExpectCryptoError(
            [&] { Aes::DecryptCbc(AsBytes(kKey), AsBytes(kIv), std::span(cipher).first(size)); },
            CryptoError::Code::BadCiphertextLength);
        EXPECT_NE(message.find("got " + std::to_string(size)), std::string::npos) << message;
    }
}

TEST(AesErrorTest, WrongKeyGivesBadPadding) {
    // Checked with `openssl enc -d`: this key leaves invalid padding on the ciphertext of "abc".
    const auto cipher = *Crypto::Base64::Decode("i/1mxqcXKExgKWYq5egM2Q==");
    // The key differs from kKey only in its last letter, so its length is valid and the failure
    // comes from the padding. CBC alone does not detect a wrong key: roughly one in 256 leaves
    // valid padding by chance, which is why a checked key is fixed here.
    const std::string message =
        ExpectCryptoError([&] { Aes::DecryptCbc(AsBytes("RvKwTplEnoBadQuy"), AsBytes(kIv), cipher); },
                          CryptoError::Code::BadPadding);
    EXPECT_NE(message.find("bad padding"), std::string::npos) << message;
}

TEST(AesErrorTest, LastBlockEndingInZeroIsBadPadding) {
    // The first block of the ciphertext of 16 zero bytes decrypts to 16 zero bytes; on its own,
    // its last byte 0x00 is no PKCS7 padding length.
    const auto withPadding = Aes::EncryptCbc(AsBytes(kKey), AsBytes(kIv), std::vector<uint8_t>(16, 0));
    // The 32 bytes are a data block and a padding block; first(16) keeps the data block, which
    // decrypts with the IV alone.
    ExpectCryptoError([&] { Aes::DecryptCbc(AsBytes(kKey), AsBytes(kIv), std::span(withPadding).first(16)); },
                      CryptoError::Code::BadPadding);
}

}  // namespace
