/*
 * Feeds well-formed and broken byte strings to the UTF-8 routines and compares the results byte
 * for byte. One rule runs through the cases: input that cannot be decoded turns into U+FFFD
 * instead of raising an error. The UTF-16 tests measure and cut the same text in code units, so
 * half of a surrogate pair also has to be replaced there. The last test walks and builds text one
 * code point at a time, under the same rule.
 */
#include "Platform/Engine/Utf8.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Engine::Utf8;

const std::string kFffd = "\xEF\xBF\xBD";

struct DecodeCase {
    std::string name;
    std::string bytes;
    std::string expected;
};

TEST(Utf8Test, DecodeReplacesEachMaximalSubpart) {
    // A hex escape swallows every hex digit after it, so literals are split before letters such as
    // A or b. In the mixed case F1 80 80, E1 80 and C2 are three sequences cut short and give one
    // U+FFFD each. E0 80 AF gives three, because 80 may not follow E0 and so no two of its bytes
    // belong together.
    const std::vector<DecodeCase> cases = {
        {"ascii", "abc", "abc"},
        {"valid mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"valid U+FFFD stays", kFffd, kFffd},
        {"truncated 3-byte at end", "\xE2\x82", kFffd},
        {"truncated 3-byte before ASCII", "\xE2\x82" "A", kFffd + "A"},
        {"truncated 4-byte", "\xF0\x9F\x98", kFffd},
        {"overlong 2-byte", "\xC0\xAF", kFffd + kFffd},
        {"overlong 3-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"lone continuation", "\x80", kFffd},
        {"invalid lead", "\xFF" "x", kFffd + "x"},
        {"mixed faults", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
         "a" + kFffd + kFffd + kFffd + "b" + kFffd + "c" + kFffd + kFffd + "d"},
        {"BOM kept by plain decode", "\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Utf8::Decode(c.bytes), c.expected) << c.name;
        // Text is valid exactly when decoding leaves it unchanged. A U+FFFD already in the input
        // is valid, so looking for one in the output would be the wrong test.
        EXPECT_EQ(Utf8::IsValid(c.bytes), c.bytes == c.expected) << c.name;
    }
}

TEST(Utf8Test, DecodeWithoutBomDropsOneLeadingMark) {
    EXPECT_EQ(Utf8::DecodeWithoutBom(std::string("\xEF\xBB\xBFhi")), "hi");
    EXPECT_EQ(Utf8::DecodeWithoutBom(std::string("\xEF\xBB\xBF")), "");
    EXPECT_EQ(Utf8::DecodeWithoutBom(std::string("\xEF\xBB\xBF\xEF\xBB\xBF")), "\xEF\xBB\xBF");
    // Two bytes of a mark are a truncated sequence, decoded as such.
    EXPECT_EQ(Utf8::DecodeWithoutBom(std::string("\xEF\xBB")), kFffd);
    // The mark goes first, then the rest is decoded: C3 opens a two-byte sequence that never
    // finishes.
    const std::vector<uint8_t> bytes = {0xEF, 0xBB, 0xBF, 'o', 'k', 0xC3};
    EXPECT_EQ(Utf8::DecodeWithoutBom(std::span<const uint8_t>(bytes)), "ok" + kFffd);
    EXPECT_EQ(Utf8::StripBom("\xEF\xBB\xBFx"), "x");
}

TEST(Utf8Test, Utf16LengthCountsCodeUnits) {
    EXPECT_EQ(Utf8::Utf16Length(""), 0u);
    EXPECT_EQ(Utf8::Utf16Length("abc"), 3u);
    EXPECT_EQ(Utf8::Utf16Length("\xC3\xA9"), 1u);                 // é
    EXPECT_EQ(Utf8::Utf16Length("\xE4\xB8\xAD\xE6\x96\x87"), 2u);  // two CJK characters
    EXPECT_EQ(Utf8::Utf16Length("\xF0\x9F\x98\x80"), 2u);         // outside the BMP: a pair
    EXPECT_EQ(Utf8::Utf16Length("a\xF0\x9F\x98\x80" "b"), 4u);
    EXPECT_EQ(Utf8::Utf16Length("\xE2\x82"), 1u);  // counts as its U+FFFD
}

TEST(Utf8Test, Utf16ConversionsRoundTripAndReplaceLoneSurrogates) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80";
    const std::u16string units = Utf8::ToUtf16(text);
    EXPECT_EQ(units, std::u16string(u"a\u00E9\U0001F600"));
    EXPECT_EQ(Utf8::FromUtf16(units), text);

    EXPECT_EQ(Utf8::FromUtf16(std::u16string(1, char16_t(0xD83D)) + u"x"), kFffd + "x");
    EXPECT_EQ(Utf8::FromUtf16(std::u16string(1, char16_t(0xDE00))), kFffd);
    // A low half before a high half is not a pair, so each is replaced on its own.
    EXPECT_EQ(Utf8::FromUtf16(std::u16string{char16_t(0xDE00), char16_t(0xD83D)}), kFffd + kFffd);
}

TEST(Utf8Test, SubstringUtf16CutsByCodeUnits) {
    const std::string smile = "\xF0\x9F\x98\x80";
    const std::string text = "a" + smile + "b";  // units: a, high, low, b
    EXPECT_EQ(Utf8::SubstringUtf16(text, 1, 2), smile);
    // Units 0 and 1 are the letter and the high half, so the cut splits the pair.
    EXPECT_EQ(Utf8::SubstringUtf16(text, 0, 2), "a" + kFffd);
    EXPECT_EQ(Utf8::SubstringUtf16(text, 2, 2), kFffd + "b");
    EXPECT_EQ(Utf8::SubstringUtf16(text, 1), smile + "b");
    EXPECT_EQ(Utf8::SubstringUtf16(text, 3, 100), "b");
    EXPECT_EQ(Utf8::SubstringUtf16(text, 10, 1), "");
    EXPECT_EQ(Utf8::SubstringUtf16("0003abc", 4, 3), "abc");
}

TEST(Utf8Test, NextCodePointAndAppendCodePoint) {
    const std::string text = "\xC3\xA9\x80z";
    // The position is both input and output: it moves by the bytes consumed, 2 for C3 A9 and 1 for
    // the stray 80.
    size_t pos = 0;
    EXPECT_EQ(Utf8::NextCodePoint(text, pos), U'\u00E9');
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(Utf8::NextCodePoint(text, pos), Utf8::kReplacement);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(Utf8::NextCodePoint(text, pos), U'z');

    std::string out;
    Utf8::AppendCodePoint(out, U'\U0001F600');
    Utf8::AppendCodePoint(out, 0xD800);
    Utf8::AppendCodePoint(out, 0x110000);
    EXPECT_EQ(out, "\xF0\x9F\x98\x80" + kFffd + kFffd);
}

}  // namespace
