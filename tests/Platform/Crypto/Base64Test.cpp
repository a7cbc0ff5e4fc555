/*
 * Checks Base64 in both directions. One table holds canonical text, which has to encode and decode
 * to the same pair; a second holds text that is only decoded, either to given bytes or to a
 * rejection. Decode reports a rejection as an empty optional, so the tests look at has_value
 * before they read the bytes. Two single tests add a NUL inside the text and a round trip of all
 * byte values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/Bytes.h"

namespace {

struct EncodeCase {
    std::string bytes;
    const char* text;
    // Prints the Base64 text, since the bytes may not be printable.
    friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class Base64EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(Base64EncodeTest, EncodesAndDecodesBack) {
    EXPECT_EQ(Crypto::Base64::Encode(GetParam().bytes), GetParam().text);
    const auto decoded = Crypto::Base64::Decode(GetParam().text);
    // ASSERT ends the test here, before an empty optional is dereferenced.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(Crypto::ToString(*decoded), GetParam().bytes);
}

// RFC 4648, section 10, then bytes that use the last letters of the alphabet and a zero byte.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64EncodeTest,
                         testing::Values(EncodeCase{"", ""}, EncodeCase{"f", "Zg=="},
                                         EncodeCase{"fo", "Zm8="}, EncodeCase{"foo", "Zm9v"},
                                         EncodeCase{"foob", "Zm9vYg=="}, EncodeCase{"fooba", "Zm9vYmE="},
                                         EncodeCase{"foobar", "Zm9vYmFy"},
                                         EncodeCase{std::string("\xff\xfe\xfd\x00\x01", 5), "//79AAE="}));

// A missing value and an empty one differ: white space alone decodes to no bytes, whereas "===="
// is rejected.
struct DecodeCase {
    const char* name;
    const char* text;
    std::optional<std::string> bytes;  // absent: the text is rejected
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Base64DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeTest, DecodesOrRejects) {
    const auto decoded = Crypto::Base64::Decode(GetParam().text);
    if (!GetParam().bytes) {
        // The streamed text is evaluated only when the expectation fails, and then `decoded` has a
        // value to take the size of.
        EXPECT_FALSE(decoded.has_value()) << "decoded to " << decoded->size() << " bytes";
    } else {
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(Crypto::ToString(*decoded), *GetParam().bytes);
    }
}

// In "Zh==", Z is 25 (011001) and h is 33 (100001). The first eight bits, 01100110, are "f", and
// the remaining 0001 is dropped. White space means space, tab, carriage return and line feed; a
// vertical tab is rejected, so std::isspace would accept too much.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64DecodeTest,
    testing::Values(
        // White space is skipped wherever it stands.
        DecodeCase{"LineBreaks", "Zm9v\r\nYmFy\n", "foobar"},
        DecodeCase{"SpacesAndTabs", " Zm 9v\tYg = = ", "foob"}, DecodeCase{"OnlyWhiteSpace", " \r\n\t", ""},
        // Unused low bits of the last character are ignored, as most decoders do.
        DecodeCase{"NonZeroUnusedBits", "Zh==", "f"},
        // Characters outside the alphabet.
        DecodeCase{"UrlSafeMinus", "Zm-v", std::nullopt},
        DecodeCase{"UrlSafeUnderscore", "Zm_v", std::nullopt}, DecodeCase{"Asterisk", "Zm9*", std::nullopt},
        DecodeCase{"VerticalTab", "Zm9v\vYmFy", std::nullopt},
        DecodeCase{"NonAscii", "Zm9v\xc3\xa9", std::nullopt},
        // Bad or misplaced padding.
        DecodeCase{"PaddingInside", "Zg==Zm9v", std::nullopt},
        DecodeCase{"DataAfterPadding", "Zm8=a", std::nullopt},
        DecodeCase{"PaddingBeforeData", "Z=9v", std::nullopt}, DecodeCase{"ThreePads", "Z===", std::nullopt},
        DecodeCase{"OnlyPadding", "====", std::nullopt},
        DecodeCase{"ExtraPadGroup", "Zm9v====", std::nullopt},
        DecodeCase{"PaddingOnFullGroup", "Zm9vYg===", std::nullopt},
        // Lengths that are not a multiple of four.
        DecodeCase{"MissingPadding", "Zg", std::nullopt}, DecodeCase{"OnePadShort", "Zg=", std::nullopt},
        DecodeCase{"OneCharacter", "Z", std::nullopt}, DecodeCase{"FiveCharacters", "Zm9vY", std::nullopt}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(Base64Test, EmbeddedNulIsRejected) {
    // The length 9 is explicit because a view of the bare literal would end at the NUL and see
    // only "Zm9v", which is valid.
    EXPECT_FALSE(Crypto::Base64::Decode(std::string_view("Zm9v\0YmFy", 9)).has_value());
}

TEST(Base64Test, EncodesEveryByteValueAndDecodesBack) {
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
    const std::string text = Crypto::Base64::Encode(all);
    // 256 bytes are 85 groups of three and one byte over, so 86 groups of four characters: 344.
    EXPECT_EQ(text.size(), 344u);
    // Comparing the optional with the vector also fails if the text was rejected.
    EXPECT_EQ(Crypto::Base64::Decode(text), all);
}

}  // namespace
