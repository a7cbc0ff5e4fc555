/*
 * Runs the signature check `Crypto::Ed25519::Verify` against published vectors and against damaged
 * copies of them. The hex text of the vectors is decoded by `FromHex` while a fixture is built, so
 * a test body works on raw key, message and signature bytes. One parameterised fixture repeats its
 * tests for the three vectors; the plain fixture fixes on the third for cases that need only one.
 * The last test also watches OpenSSL's per-thread error queue, which outlives a single call and so
 * has to be emptied before and after use.
 */
#include <gtest/gtest.h>
#include <openssl/err.h>

#include <ostream>
#include <vector>

#include "Platform/Crypto/Ed25519.h"
#include "tests/Platform/Crypto/TestBytes.h"

namespace {

using CryptoTest::FromHex;

struct Rfc8032Case {
    const char* name;
    const char* publicKey;
    const char* message;
    const char* signature;
    // GoogleTest finds this friend through the argument's type and prints the case by name instead
    // of dumping the bytes of its pointers.
    friend void PrintTo(const Rfc8032Case& c, std::ostream* os) { *os << c.name; }
};

// RFC 8032, section 7.1, tests 1 to 3 (checked with `openssl pkeyutl -verify`).
const Rfc8032Case kRfc8032[] = {
    {"Test1EmptyMessage", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f"
     "0595bbe"
     "24655141438e7a100b"},
    {"Test2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2ea"
     "eb4302a"
     "eeb00d291612bb0c00"},
    {"Test3", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e"
     "9716ed2"
     "8dc027beceea1ec40a"},
};

class Ed25519VectorTest : public testing::TestWithParam<Rfc8032Case> {
protected:
    // A new fixture is built for each run of a test, so these initialisers decode the current
    // parameter afresh and no test sees bytes another one changed.
    std::vector<uint8_t> key = FromHex(GetParam().publicKey);
    std::vector<uint8_t> message = FromHex(GetParam().message);
    std::vector<uint8_t> signature = FromHex(GetParam().signature);
};

TEST_P(Ed25519VectorTest, ValidSignatureVerifies) {
    EXPECT_TRUE(Crypto::Ed25519::Verify(key, message, signature));
}

TEST_P(Ed25519VectorTest, FlippedSignatureBitFails) {
    // Both halves: R (the point) and S (the scalar).
    for (const size_t bit : {0, 255, 256, 511}) {
        auto damaged = signature;
        // The index counts from the low bit of byte 0. Bit 255 is mask 0x80 in byte 31, the last
        // bit of R, and bit 256 is mask 0x01 in byte 32, the first bit of S.
        damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_FALSE(Crypto::Ed25519::Verify(key, message, damaged)) << "bit " << bit;
    }
}

TEST_P(Ed25519VectorTest, FlippedKeyBitFails) {
    auto damaged = key;
    damaged[5] ^= 0x10;
    EXPECT_FALSE(Crypto::Ed25519::Verify(damaged, message, signature));
}

// The returned name becomes part of the test's name, so names in the table must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rfc8032, Ed25519VectorTest, testing::ValuesIn(kRfc8032),
                         [](const testing::TestParamInfo<Rfc8032Case>& info) { return info.param.name; });

// Uses the third vector because its message has two bytes: the first vector's message is empty and
// has no bit to flip.
class Ed25519Test : public testing::Test {
protected:
    std::vector<uint8_t> key = FromHex(kRfc8032[2].publicKey);
    std::vector<uint8_t> message = FromHex(kRfc8032[2].message);
    std::vector<uint8_t> signature = FromHex(kRfc8032[2].signature);
};

TEST_F(Ed25519Test, FlippedMessageBitFails) {
    for (const size_t bit : {0, 7, 15}) {
        auto damaged = message;
        damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_FALSE(Crypto::Ed25519::Verify(key, damaged, signature)) << "bit " << bit;
    }
    auto longer = message;
    // A zero byte at the end must count as message content; the signature covers the length as
    // well as the visible bytes.
    longer.push_back(0);
    EXPECT_FALSE(Crypto::Ed25519::Verify(key, longer, signature));
}

TEST_F(Ed25519Test, WrongSizesFail) {
    // The spans only view the vectors, so `first(31)` and `first(63)` shorten the input by one
    // byte without a copy. The vectors pushed to 33 and 65 bytes cover the other side of the exact
    // sizes 32 and 64.
    const std::span<const uint8_t> k(key), s(signature);
    EXPECT_FALSE(Crypto::Ed25519::Verify(k.first(31), message, s));
    EXPECT_FALSE(Crypto::Ed25519::Verify({}, message, s));
    auto longKey = key;
    longKey.push_back(0);
    EXPECT_FALSE(Crypto::Ed25519::Verify(longKey, message, s));
    EXPECT_FALSE(Crypto::Ed25519::Verify(k, message, s.first(63)));
    EXPECT_FALSE(Crypto::Ed25519::Verify(k, message, {}));
    auto longSignature = signature;
    longSignature.push_back(0);
    EXPECT_FALSE(Crypto::Ed25519::Verify(k, message, longSignature));
}

TEST_F(Ed25519Test, KeyThatIsNoCurvePointFails) {
    // y = 2 has no x on the curve, so this 32-byte string is not a public key.
    std::vector<uint8_t> notAPoint(32, 0);
    notAPoint[0] = 2;
    EXPECT_FALSE(Crypto::Ed25519::Verify(notAPoint, message, signature));
}

TEST_F(Ed25519Test, FailureLeavesOthersErrorQueueEntriesAndAddsNone) {
    // A TLS library on the same thread reads this queue; a stale entry would confuse it.
    ERR_clear_error();
    auto damaged = signature;
    damaged[0] ^= 1;
    EXPECT_FALSE(Crypto::Ed25519::Verify(key, message, damaged));
    // Peeking leaves the queue as it is, and 0 means it is empty, so a failed check must not leave
    // an entry of its own behind.
    EXPECT_EQ(ERR_peek_error(), 0u);

    ERR_raise(ERR_LIB_USER, 42);
    const unsigned long before = ERR_peek_last_error();
    EXPECT_FALSE(Crypto::Ed25519::Verify(key, message, damaged));
    // The newest entry must still be the one raised above. An entry added by `Verify` would show
    // here in its place, and a cleared queue would give 0.
    EXPECT_EQ(ERR_peek_last_error(), before);
    ERR_clear_error();
}

}  // namespace
