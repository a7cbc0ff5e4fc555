/*
 * Pins down a strict JSON reader: what it accepts, how values are read back and how deep it goes.
 * Parse gives a whole document or nothing, and values are reached from Root through Member and
 * Items. Strings and keys come back as written, with their escapes left alone. Reads of the wrong
 * kind give an empty string, 0 or nothing, but an integer outside int32_t throws.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineLauncher/LightJson.h"

namespace {

using Type = LightJson::Type;

std::string Nested(char open, char close, size_t depth) {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(LightJsonTest, WhatParsesAndWhatDoesNot) {
    struct Case {
        std::string text;
        std::optional<Type> root;  // nullopt: does not parse
    };
    // A plain string, number or literal may be the root. The refused rows are near misses:
    // trailing commas, bare or single-quoted keys, leading zeros, unfinished numbers, a raw tab
    // inside a string, a byte order mark, text after the root. The last row passes its length
    // explicitly so that the NUL byte is part of the input.
    const std::vector<Case> cases = {
        {"{}", Type::Object},
        {" \t\r\n{ \"a\" : [ 1 , -2.5e+3 , true , false , null , \"s\" ] }\n", Type::Object},
        {"[]", Type::Array},
        {"\"x\"", Type::String},
        {"0", Type::Number},
        {"-0", Type::Number},
        {"1E9", Type::Number},
        {"true", Type::Boolean},
        {"null", Type::Null},
        {"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9\"", Type::String},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"{", std::nullopt},
        {"{\"a\"}", std::nullopt},
        {"{\"a\":}", std::nullopt},
        {"{\"a\":1,}", std::nullopt},
        {"{,}", std::nullopt},
        {"{a:1}", std::nullopt},
        {"{'a':1}", std::nullopt},
        {"[1,]", std::nullopt},
        {"[1 2]", std::nullopt},
        {"[1}", std::nullopt},
        {"{\"a\":1]", std::nullopt},
        {"01", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"+1", std::nullopt},
        {"tru", std::nullopt},
        {"nul", std::nullopt},
        {"\"open", std::nullopt},
        {"\"bad \\x escape\"", std::nullopt},
        {"\"short \\u12g4\"", std::nullopt},
        {"\"cut \\u12\"", std::nullopt},
        {"\"tab\tinside\"", std::nullopt},
        {"{} {}", std::nullopt},
        {"{}x", std::nullopt},
        {"\xEF\xBB\xBF{}", std::nullopt},
        {std::string("{}\0", 3), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LightJson> document = LightJson::Parse(c.text);
        // Being fatal, this check keeps the dereference of c.root below valid: a parsed document
        // implies an expected type.
        ASSERT_EQ(document.has_value(), c.root.has_value());
        if (document) {
            EXPECT_EQ(document->Root().type(), *c.root);
        }
    }
}

TEST(LightJsonTest, StringsAreTheRawTextBetweenTheQuotes) {
    const std::optional<LightJson> document = LightJson::Parse(
        R"({"newline":"line one\nline two","quote":"say \"hi\"","unicode":"\u0041\u00e9","plain":"caf\u00e9 ok",)"
        R"("utf8":"渠道","empty":"","number":12,"null":null,"object":{},"array":["x"]})");
    ASSERT_TRUE(document);
    const LightJson::Value root = document->Root();
    // GetString answers with an empty string for a non-string, a missing key and a truly empty
    // string alike; a caller who must tell them apart has to look at Member.
    const std::pair<const char*, const char*> cases[] = {
        {"newline", R"(line one\nline two)"},
        {"quote", R"(say \"hi\")"},
        {"unicode", R"(\u0041\u00e9)"},
        {"plain", R"(caf\u00e9 ok)"},
        {"utf8", "渠道"},
        {"empty", ""},
        {"number", ""},
        {"null", ""},
        {"object", ""},
        {"array", ""},
        {"missing", ""},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(root.GetString(key), expected) << key;
    EXPECT_EQ(root.Member("array")->Items().at(0).RawString(), "x");
}

TEST(LightJsonTest, LookupIsExactAndTheFirstDuplicateWins) {
    const std::optional<LightJson> document =
        LightJson::Parse(R"({"code":1,"Code":2,"code":3,"co\u0064e":4,"cfg":{"code":5}})");
    ASSERT_TRUE(document);
    const LightJson::Value root = document->Root();
    EXPECT_EQ(root.Member("code")->Int(), 1);
    EXPECT_EQ(root.Member("Code")->Int(), 2);
    EXPECT_FALSE(root.Member("CODE"));
    EXPECT_FALSE(root.Member("code "));
    // Keys are compared as written: an escaped letter is not the letter.
    EXPECT_EQ(root.Member(R"(co\u0064e)")->Int(), 4);
    EXPECT_EQ(root.Member("cfg")->Member("code")->Int(), 5);
    // A lookup on something that is not an object finds nothing.
    EXPECT_FALSE(root.Member("code")->Member("code"));

    std::vector<std::string> keys;
    // Items of an object lists the members in written order with duplicates kept, so both code
    // entries appear although Member finds just the first. The code inside cfg belongs to a deeper
    // level and is absent.
    for (const LightJson::Value& member : root.Items()) keys.emplace_back(member.Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"code", "Code", "code", R"(co\u0064e)", "cfg"}));
}

TEST(LightJsonTest, TheIntegerReadTakesOnlyTokensWithoutFractionOrExponent) {
    // The form of the token decides, not its value: 1.0 and 1e2 are whole numbers but give 0, as
    // do values that are not numbers. A result of 0 can therefore mean zero or no integer at all.
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0},
        {"5", 5},
        {"-7", -7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"1.0", 0},
        {"5.5", 0},
        {"1e2", 0},
        {"1E+2", 0},
        {"\"5\"", 0},
        {"true", 0},
        {"null", 0},
        {"{}", 0},
        {"[5]", 0},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<LightJson> document = LightJson::Parse(text);
        ASSERT_TRUE(document) << text;
        EXPECT_EQ(document->Root().Int(), expected) << text;
    }
    // These are valid JSON and parse; the range matters when Int is called. The first two lie one
    // step outside int32_t, and they throw instead of giving the quiet 0 of the rows above.
    for (const char* text : {"2147483648", "-2147483649", "99999999999999999999999"}) {
        const std::optional<LightJson> document = LightJson::Parse(text);
        ASSERT_TRUE(document) << text;
        EXPECT_THROW(document->Root().Int(), std::out_of_range) << text;
    }
}

TEST(LightJsonTest, NestingIsCappedAt512Levels) {
    struct Case {
        std::string text;
        bool parses;
    };
    // 512 is the last accepted depth. The unclosed row would be invalid at any depth, while the
    // balanced row of 100000 is refused for its nesting alone, and as an ordinary failed parse
    // rather than a stack overflow.
    const std::vector<Case> cases = {
        {Nested('[', ']', 512), true},
        {Nested('[', ']', 513), false},
        {std::string(100000, '['), false},
        {Nested('[', ']', 100000), false},
    };
    for (const Case& c : cases) {
        const std::optional<LightJson> document = LightJson::Parse(c.text);
        EXPECT_EQ(document.has_value(), c.parses) << c.text.size();
        if (document) {
            EXPECT_EQ(document->Depth(), 512u);
        }
    }

    std::string objects;
    // Objects count like arrays, and the innermost 1 adds no level, so 512 openings sit exactly at
    // the cap. The extra object around them in the last check makes 513 and is refused.
    for (int i = 0; i < 512; ++i) objects += "{\"a\":";
    objects += "1" + std::string(512, '}');
    const std::optional<LightJson> deepest = LightJson::Parse(objects);
    ASSERT_TRUE(deepest);
    std::optional<LightJson::Value> value = deepest->Root();
    for (int i = 0; i < 512; ++i) value = value->Member("a");
    EXPECT_EQ(value->Int(), 1);
    EXPECT_FALSE(LightJson::Parse("{\"a\":" + objects + "}"));
}

TEST(LightJsonTest, AWideDocumentKeepsItsOrder) {
    // Many siblings at one level: built and destroyed without any recursion.
    std::string text = "[";
    for (int i = 0; i < 100000; ++i) text += (i == 0 ? "" : ",") + std::to_string(i);
    text += "]";
    const std::optional<LightJson> document = LightJson::Parse(text);
    ASSERT_TRUE(document);
    const std::vector<LightJson::Value> items = document->Root().Items();
    ASSERT_EQ(items.size(), 100000u);
    EXPECT_EQ(items.front().Int(), 0);
    EXPECT_EQ(items.back().Int(), 99999);
    // The 100000 numbers share one array, so the depth is 1: the cap limits nesting, not the
    // number of values.
    EXPECT_EQ(document->Depth(), 1u);
}

}  // namespace
