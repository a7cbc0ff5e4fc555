/*
 * Checks the reader that wraps nlohmann::json. A text yields either a value or an empty result
 * with a short problem description. The depth limit is tested both on its own scan and through a
 * full parse. Syntax problems are compared as whole strings, so no piece of the input can slip
 * into them.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Engine/JsonReader.h"

namespace {

using Engine::JsonReader;

// `depth` arrays inside an object, with a key after them: {"a":[[[...]]],"b":0}
std::string Nested(size_t depth) {
    return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":0}";
}

// Positions count bytes from 1 and name the bracket that opens the third level, as the limit here
// is 2. In the row with the escaped backslash the string ends at byte 5, so that bracket is byte
// 9. Surplus closing brackets must not wrap the count below zero.
TEST(JsonReaderTest, DepthIsCountedOnBracketsOutsideStrings) {
    struct Case {
        std::string text;
        std::optional<size_t> tooDeepAt;
    };
    const Case cases[] = {
        {"[[1]]", std::nullopt},      {"[[[1]]]", 3},
        {"[[],[],[]]", std::nullopt}, {R"(["[[[[", "\"[[[["])", std::nullopt},
        {R"(["\\", [[1]]])", 9},      {"{\"a\":{\"b\":{}}}", 11},
        {"]]]][[", std::nullopt},     {"[[\"unterminated [[[[", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonReader::FindTooDeep(c.text, 2), c.tooDeepAt);
    }
}

TEST(JsonReaderTest, AcceptsTheCapAndRefusesOneLevelMoreWithoutBuildingIt) {
    std::string problem;
    std::optional<nlohmann::ordered_json> atCap =
        JsonReader::Parse<nlohmann::ordered_json>(Nested(JsonReader::kMaxDepth - 1), &problem);
    ASSERT_TRUE(atCap) << problem;
    EXPECT_EQ((*atCap)["b"], 0);

    // The object is a level too, so 512 arrays make 513 levels. The text before the arrays takes 5
    // bytes, which puts the bracket that is one too many at 5 + 512 = 517.
    EXPECT_EQ(JsonReader::Parse<nlohmann::ordered_json>(Nested(JsonReader::kMaxDepth), &problem),
              std::nullopt);
    EXPECT_EQ(problem, "nested deeper than 512 levels at byte 517");

    // Far past the cap, as a hostile reply would be: refused the same way, no stack overflow.
    EXPECT_EQ(JsonReader::Parse<nlohmann::json>(Nested(200000), &problem), std::nullopt);
    EXPECT_EQ(problem.rfind("nested deeper than 512 levels", 0), 0u) << problem;
}

// The position is where reading stopped: the word trailing starts at byte 25, but its first two
// letters could begin true, so the error is at byte 27.
TEST(JsonReaderTest, FailuresAreDescribedByKindAndBytePositionOnly) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {R"({"token":"secret-1" x})", "syntax error at byte 21"},
        {"[1e999]", "number out of range at byte 6"},
        {R"({"a":"\ud800"})", "syntax error at byte 13"},
        {R"({"dsn":"https://k@h/1"} trailing)", "syntax error at byte 27"},
        {R"({"token":"x'; expected 'secret-2"})"
         "'",
         "syntax error at byte 35"},
        {std::string("[\"\xff\"]"), "syntax error at byte 3"},
        {"", "syntax error at byte 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_EQ(JsonReader::Parse<nlohmann::json>(c.text, &problem), std::nullopt);
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(JsonReaderTest, ReadsOneValueWithSpaceAroundIt) {
    // The ordered type keeps z before a; plain json would sort the keys and change the dump.
    std::optional<nlohmann::ordered_json> value =
        JsonReader::Parse<nlohmann::ordered_json>(" {\"z\":1,\"a\":[true,null]} \n");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->dump(), R"({"z":1,"a":[true,null]})");
}

TEST(JsonReaderTest, DescribesLibraryErrorsWithoutTheirMessages) {
    try {
        nlohmann::json ignored = nlohmann::json::parse("[1e999]");
        FAIL() << "no error";
    } catch (const nlohmann::json::exception& error) {
        EXPECT_EQ(JsonReader::Describe(error), "number out of range");
    }
    try {
        nlohmann::json value = "text";
        (void)value.get<int>();
        FAIL() << "no error";
    } catch (const nlohmann::json::exception& error) {
        EXPECT_EQ(JsonReader::Describe(error), "value of the wrong type");
    }
    try {
        // The text is 19 bytes long, so the missing brace is noticed at byte 20.
        nlohmann::json ignored = nlohmann::json::parse("{\"token\":\"secret-3\"");
        FAIL() << "no error";
    } catch (const nlohmann::json::exception& error) {
        EXPECT_EQ(JsonReader::Describe(error), "syntax error at byte 20");
    }
}

}  // namespace
