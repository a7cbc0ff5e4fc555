/*
 * Checks the parser of a packed text against hand-written inputs and against the Java-side packer
 * stub. The text holds a two-digit field count, then for each field a four-digit length and that
 * many UTF-16 units, while the C++ side holds UTF-8. Malformed input does not fail: the parser
 * returns the fields it could read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ThirdParty/Wrapper/Utils.h"
#include "tests/support/Java/MossbrewSdkInterfaceStub.h"

namespace ThirdParty::Extensions {
namespace {

using Fields = std::vector<std::string>;

// Texts beyond ASCII, as UTF-8 bytes.
constexpr const char* kChinese = "\xE4\xB8\xAD\xE6\x96\x87";  // two characters, one unit each
constexpr const char* kUmlaut = "\xC3\xA4";                    // one unit
constexpr const char* kEmoji = "\xF0\x9F\x98\x80";             // a surrogate pair: two units
constexpr const char* kReplacement = "\xEF\xBF\xBD";           // U+FFFD

TEST(UnPackageParamTest, ReadsTheDeclaredFields) {
    struct Case {
        const char* name;
        // Optional so that an absent text can be told from an empty one; both give no fields.
        std::optional<std::string> text;
        Fields expected;
    };
    // In the worked example 02 announces two fields, 0001 takes one unit, "1", and 0003 takes
    // three, "abc". A length of 0009 with three units left ends the parsing and drops that field,
    // but the fields before it are kept.
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"empty", "", {}},
        {"one character", "0", {}},
        {"no fields", "00", {}},
        {"worked example", "02" "0001" "1" "0003" "abc", {"1", "abc"}},
        {"notch reply", "03" "0001" "1" "0003" "120" "0002" "80", {"1", "120", "80"}},
        {"fewer fields than declared", "02" "0001" "1", {"1"}},
        {"more declared than fit", "99" "0001" "x", {"x"}},
        {"an empty field", "01" "0000", {""}},
        {"digits and colons stand", "01" "0003" "1:2", {"1:2"}},
        {"characters after the last field", "01" "0002" "ab" "0001c", {"ab"}},
        {"count not a number", "xx" "0001" "1", {}},
        {"length not a number reads 0", "02" "00x1" "0001" "7", {"", "7"}},
        {"length past the end", "02" "0001" "1" "0009" "abc", {"1"}},
        {"length cut short", "02" "0001" "1" "000", {"1"}},
        {"non-ASCII counts code units", std::string("02" "0002") + kChinese + "0003" + kUmlaut + "bc",
         {kChinese, std::string(kUmlaut) + "bc"}},
        {"an emoji is two units", std::string("02" "0002") + kEmoji + "0002" "ok", {kEmoji, "ok"}},
        {"emojis in a row", std::string("01" "0005") + kEmoji + "-" + kEmoji, {std::string(kEmoji) + "-" + kEmoji}},
        {"a cut after the high half", std::string("01" "0001") + kEmoji, {kReplacement}},
        // The low half then starts the next length, which does not parse and reads as 0.
        {"a cut inside a field", std::string("02" "0002" "a") + kEmoji + "0001" "b",
         {std::string("a") + kReplacement, ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::UnPackageParam(c.text), c.expected) << c.name;
    }
}

TEST(UnPackageParamTest, ReadsBackWhatTheJavaSidePacks) {
    // Chosen to upset a parser that looks for markers: an empty field, a field that looks like a
    // length, and texts whose UTF-8 byte count differs from their unit count.
    const Fields fields = {"1", "", "0005", kChinese, std::string(kEmoji) + kUmlaut, std::string(120, 'z')};
    EXPECT_EQ(Utils::UnPackageParam(Java::MossbrewSdkInterfaceStub::Pack(fields)), fields);
}

TEST(UnPackageParamTest, ReadsTheLargestCountAndLength) {
    // With the long field added there are 99 fields, the most two digits can declare, and 9999 is
    // the longest length four digits can hold.
    Fields fields(98, "q");
    fields.push_back(std::string(9999, 'w'));
    EXPECT_EQ(Utils::UnPackageParam(Java::MossbrewSdkInterfaceStub::Pack(fields)), fields);
}

}  // namespace
}  // namespace ThirdParty::Extensions
