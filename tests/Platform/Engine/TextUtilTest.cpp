#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/Engine/TextUtil.h"

namespace {

using Engine::TextUtil;

// Which classes each character belongs to. The bytes 0xA0 and 0x85 come from UTF-8 text (a
// no-break space, a next-line); they are negative chars and belong to no class.
TEST(TextUtilTest, CharacterClassesAreAsciiOnly) {
    struct Case {
        char c;
        bool whiteSpace, blank, blankOrLineBreak, digit, letter, hexDigit;
    };
    // Besides members, the rows take the characters just outside each range: '/' and ':' around
    // the digits, '@' and '[' around the capitals, '`' and '{' around the small letters, 0x08 and
    // 0x0E around the control characters that count as white space. 'g' is the first letter that
    // is no hex digit.
    const std::vector<Case> cases = {
        {' ', true, true, true, false, false, false},
        {'\t', true, true, true, false, false, false},
        {'\n', true, false, true, false, false, false},
        {'\r', true, false, true, false, false, false},
        {'\v', true, false, false, false, false, false},
        {'\f', true, false, false, false, false, false},
        {'\0', false, false, false, false, false, false},
        {'\x08', false, false, false, false, false, false},
        {'\x0E', false, false, false, false, false, false},
        {'0', false, false, false, true, false, true},
        {'9', false, false, false, true, false, true},
        {'/', false, false, false, false, false, false},
        {':', false, false, false, false, false, false},
        {'a', false, false, false, false, true, true},
        {'F', false, false, false, false, true, true},
        {'g', false, false, false, false, true, false},
        {'Z', false, false, false, false, true, false},
        {'@', false, false, false, false, false, false},
        {'[', false, false, false, false, false, false},
        {'`', false, false, false, false, false, false},
        {'{', false, false, false, false, false, false},
        {'\xA0', false, false, false, false, false, false},
        {'\x85', false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The cast prints the code, since several of these characters would be invisible or break
        // the message.
        SCOPED_TRACE(testing::Message() << "char code " << static_cast<int>(c.c));
        EXPECT_EQ(TextUtil::IsWhiteSpace(c.c), c.whiteSpace);
        EXPECT_EQ(TextUtil::IsBlank(c.c), c.blank);
        EXPECT_EQ(TextUtil::IsBlankOrLineBreak(c.c), c.blankOrLineBreak);
        EXPECT_EQ(TextUtil::IsDigit(c.c), c.digit);
        EXPECT_EQ(TextUtil::IsLetter(c.c), c.letter);
        EXPECT_EQ(TextUtil::IsHexDigit(c.c), c.hexDigit);
    }
}

TEST(TextUtilTest, TrimRemovesOnlyTheEndsOfTheGivenClass) {
    struct Case {
        std::string text;
        TextUtil::CharClass isSpace;
        // The last two hold the text with just its start or just its end trimmed.
        std::string trimmed, start, end;
    };
    // Trimming stops at the first character outside the class. With IsBlank, "key\v\n " loses its
    // last space but keeps the line feed and so the \v before it. The strings with zero bytes pass
    // their length, because a bare literal would end at the first zero.
    const std::vector<Case> cases = {
        {"", TextUtil::IsWhiteSpace, "", "", ""},
        {" \t\n\v\f\r", TextUtil::IsWhiteSpace, "", "", ""},
        {" \t a b \r\n", TextUtil::IsWhiteSpace, "a b", "a b \r\n", " \t a b"},
        {"\vvalue\f", TextUtil::IsWhiteSpace, "value", "value\f", "\vvalue"},
        {std::string("\0x\0", 3), TextUtil::IsWhiteSpace, std::string("\0x\0", 3), std::string("\0x\0", 3),
         std::string("\0x\0", 3)},
        {"\xC2\xA0x\xC2\xA0", TextUtil::IsWhiteSpace, "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0",
         "\xC2\xA0x\xC2\xA0"},
        {" \tkey\v\n ", TextUtil::IsBlank, "key\v\n", "key\v\n ", " \tkey\v\n"},
        {"\n\t word \f", TextUtil::IsBlankOrLineBreak, "word \f", "word \f", "\n\t word \f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text of " << c.text.size() << " bytes: " << c.text);
        EXPECT_EQ(TextUtil::Trim(c.text, c.isSpace), c.trimmed);
        EXPECT_EQ(TextUtil::TrimStart(c.text, c.isSpace), c.start);
        EXPECT_EQ(TextUtil::TrimEnd(c.text, c.isSpace), c.end);
    }
    // With no class given, Trim uses one that includes \v, which among the three space classes is
    // IsWhiteSpace.
    EXPECT_EQ(TextUtil::Trim("\r\n 42 \v"), "42");
}

TEST(TextUtilTest, AllHoldsForEmptyTextAndFailsOnAnyOutsider) {
    // Empty text passes for each class, so a caller that needs at least one digit has to check for
    // emptiness itself.
    EXPECT_TRUE(TextUtil::All("", TextUtil::IsDigit));
    EXPECT_TRUE(TextUtil::All("0aF9", TextUtil::IsHexDigit));
    EXPECT_FALSE(TextUtil::All("0aG9", TextUtil::IsHexDigit));
    EXPECT_TRUE(TextUtil::All(" \n\v", TextUtil::IsWhiteSpace));
    // The length 2 keeps the zero byte in the text; without it only the space would be tested.
    EXPECT_FALSE(TextUtil::All(std::string(" \0", 2), TextUtil::IsWhiteSpace));
}

TEST(TextUtilTest, PercentEncodingKeepsATextInsideOnePathSegment) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"res 1005#1.zip", "res%201005%231.zip"},
        {"../a/b?c=d&e", "..%2Fa%2Fb%3Fc%3Dd%26e"},
        {"%2F", "%252F"},
        {std::string("a\0b\\", 4), "a%00b%5C"},
        {std::string("\x00\x7f\xff", 3), "%00%7F%FF"},
        {"\xE6\xB8\xA0", "%E6%B8%A0"},
    };
    for (const auto& [text, encoded] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextUtil::PercentEncodeSegment(text), encoded);
    }
}

TEST(TextUtilTest, ReplaceAllReplacesEachOccurrenceOnceFromTheLeft) {
    const struct {
        std::string text;
        std::string from;
        std::string to;
        std::string result;
    } cases[] = {
        {"a<br>b<br>", "<br>", "\n", "a\nb\n"},
        {"aaa", "aa", "b", "ba"},
        {"xyz", "y", "yy", "xyyz"},
        {"none", "q", "r", "none"},
        {"keep", "", "r", "keep"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        TextUtil::ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.result);
    }
}

}  // namespace
