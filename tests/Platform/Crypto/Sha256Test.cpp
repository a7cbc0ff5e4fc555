/*
 * Compares SHA-256 digests with known answers, both as hex text and as raw bytes, and checks that
 * feeding data in pieces gives the one-shot result. A streaming object takes `Update` calls and is
 * ended by `Final` or `FinalHex`, after which it starts again from nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Crypto/Bytes.h"
#include "Platform/Crypto/Sha256.h"
#include "tests/Platform/Crypto/TestBytes.h"

namespace {

struct DigestCase {
    std::string input;
    const char* hex;
    // Shows the length alone, since one of the inputs is a million bytes long.
    friend void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.input.size() << "-byte input"; }
};

class Sha256KnownAnswerTest : public testing::TestWithParam<DigestCase> {};

// The 56-byte input needs two blocks: the padding adds at least 9 bytes, and 56 + 9 = 65 no longer
// fits in 64.
TEST_P(Sha256KnownAnswerTest, HexAndRawAgreeWithKnownDigest) {
    EXPECT_EQ(Crypto::Sha256::Hex(GetParam().input), GetParam().hex);
    const auto raw = Crypto::Sha256::Hash(Crypto::AsBytes(GetParam().input));
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), CryptoTest::FromHex(GetParam().hex));
}

// FIPS 180-4 examples: one block, two blocks, and a million "a".
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256KnownAnswerTest,
    testing::Values(DigestCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                    DigestCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                    DigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
                    DigestCase{std::string(1000000, 'a'),
                               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}));

TEST(Sha256Test, IncrementalEqualsOneShotForOddChunkSizes) {
    const auto data = CryptoTest::PseudoRandomBytes(100003);
    const auto oneShot = Crypto::Sha256::Hash(data);
    // With 63 and 65 the block boundary drifts through the pieces, so bytes must be carried from
    // one `Update` to the next; 64 keeps them aligned.
    for (const size_t chunk : {1, 3, 63, 64, 65, 4097, 100003}) {
        Crypto::Sha256 sha;
        for (size_t offset = 0; offset < data.size(); offset += chunk) {
            sha.Update(std::span(data).subspan(offset, std::min(chunk, data.size() - offset)));
        }
        EXPECT_EQ(sha.Final(), oneShot) << "chunk " << chunk;
    }
}

TEST(Sha256Test, FinalStartsANewStream) {
    Crypto::Sha256 sha;
    sha.Update("some earlier file");
    // The digest is dropped on purpose. If the earlier text stayed in the state, the result below
    // would not be the digest of "abc".
    sha.Final();
    EXPECT_EQ(sha.Update("ab").Update("c").FinalHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
