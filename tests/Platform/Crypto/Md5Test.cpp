/*
 * Compares MD5 digests with known answers and checks that the streaming interface agrees with the
 * one-shot one. The same digest is reached through `Hex`, `Hash` and a chain of `Update` calls
 * ended by `FinalHex`. Finishing a stream also resets the object, which the last test relies on
 * when it reuses one instance three times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Crypto/Bytes.h"
#include "Platform/Crypto/Md5.h"
#include "tests/Platform/Crypto/TestBytes.h"

namespace {

struct DigestCase {
    std::string input;
    const char* hex;
    // Prints only the length, which keeps the million-byte input out of the test log.
    friend void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.input.size() << "-byte input"; }
};

class Md5KnownAnswerTest : public testing::TestWithParam<DigestCase> {};

TEST_P(Md5KnownAnswerTest, HexIsLowerCaseDigest) {
    EXPECT_EQ(Crypto::Md5::Hex(GetParam().input), GetParam().hex);
}

// RFC 1321, appendix A.5, and a long input that crosses many 64-byte blocks.
INSTANTIATE_TEST_SUITE_P(Rfc1321, Md5KnownAnswerTest,
                         testing::Values(DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                         DigestCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                         DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                                         DigestCase{std::string(1000000, 'a'),
                                                    "7707d6ae4e027c70eea2a935c2296f21"}));

TEST(Md5Test, RawDigestIsTheBytesOfTheHex) {
    const auto raw = Crypto::Md5::Hash(Crypto::AsBytes("abc"));
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()),
              CryptoTest::FromHex("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(Md5Test, IncrementalEqualsOneShotForOddChunkSizes) {
    const auto data = CryptoTest::PseudoRandomBytes(100003);
    const std::string oneShot = Crypto::Md5::Hex(data);
    // The sizes sit around the 64-byte block: below, at and just above it, then 4097 = 64 * 64 +
    // 1, then the whole input at once. As 100003 = 1562 * 64 + 35, the data itself ends in a
    // partial block.
    for (const size_t chunk : {1, 3, 63, 64, 65, 4097, 100003}) {
        Crypto::Md5 md5;
        for (size_t offset = 0; offset < data.size(); offset += chunk) {
            // `subspan` must not reach past the end, so the last piece is cut to what is left.
            md5.Update(std::span(data).subspan(offset, std::min(chunk, data.size() - offset)));
        }
        EXPECT_EQ(md5.FinalHex(), oneShot) << "chunk " << chunk;
    }
}

TEST(Md5Test, FinalStartsANewStream) {
    Crypto::Md5 md5;
    md5.Update("some earlier file");
    // Called only for its side effect of ending the stream; the next result must be the digest of
    // empty input.
    md5.FinalHex();
    EXPECT_EQ(md5.FinalHex(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5.Update("a").Update("bc").FinalHex(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
