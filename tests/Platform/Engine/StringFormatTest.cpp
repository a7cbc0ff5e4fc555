/*
 * Runs tables of format strings through StringFormat and compares the exact text, or the message
 * of the FormatException for malformed input. Each row pairs a format with FormatArg values, which
 * keep the type of the argument, because the type decides both the default text and which formats
 * are valid. Smaller tests cover the variadic Format, the one-value ToString and the culture. The
 * current culture is process-wide state, so the fixture resets it around each test and the tables
 * can count on the decimal point.
 */
#include "Platform/Engine/StringFormat.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/DateTime.h"
#include "tests/support/ProcessState.h"

namespace {

using Engine::FormatArg;

class StringFormatTest : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::ResetProcessState(); }
    // Without this reset the German culture set by one test would outlive this suite in the same
    // process.
    void TearDown() override { TestSupport::ResetProcessState(); }
};

struct FormatCase {
    std::string format;
    // Types matter here: -1 as an int prints in hexadecimal as eight F digits, as an int64_t as
    // sixteen.
    std::vector<FormatArg> args;
    std::string expected;
};

// Alignment is a minimum width, so 12345 in width 2 is not cut. It counts UTF-16 units, not bytes:
// a two-byte letter in width 3 gets two spaces, a four-byte emoji gets one. Blanks are accepted
// around the alignment but, as the error table shows, not before the index. Strings and bools
// ignore a numeric format, and null arguments become empty text.
TEST_F(StringFormatTest, FormatsTheTableOfCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Standard and custom formats round differently: F1 turns 0.25 into 0.2, to even, while 0.00
    // turns 0.125 into 0.13, away from zero. Rounding may carry into a new group, as 999.96 with
    // N1 gives 1,000.0. In custom formats a trailing comma divides by 1000, so 1234567 becomes
    // 1234.567 and then 1235, and a percent sign multiplies by 100. A # drops a digit that is not
    // needed, so zero under #.# is empty text. A negative section replaces the minus sign: -5
    // gives "minus 5".
    const std::vector<FormatCase> cases = {
        // Placement, alignment and escapes.
        {"{0}", {42}, "42"},
        {"{1}-{0}", {1, 2}, "2-1"},
        {"{0}{0}", {"ab"}, "abab"},
        {"{0,5}|", {42}, "   42|"},
        {"{0,-5}|", {42}, "42   |"},
        {"{0,2}", {12345}, "12345"},
        {"{0 , -4 }|", {"x"}, "x   |"},
        {"{0,8:F2}", {3.14159}, "    3.14"},
        {"{0,-8:F2}|", {3.14159}, "3.14    |"},
        {"{0,3}|", {"\xC3\xA9"}, "  \xC3\xA9|"},              // one UTF-16 unit
        {"{0,3}|", {"\xF0\x9F\x98\x80"}, " \xF0\x9F\x98\x80|"},  // a surrogate pair counts two
        {"{{{0}}}", {5}, "{5}"},
        {"{{}}", {}, "{}"},
        {"no items", {1}, "no items"},
        {"{0}/clr/{1}", {"/os", "eg1.bin"}, "/os/clr/eg1.bin"},
        // Argument types.
        {"{0}|{1}", {true, false}, "True|False"},
        {"{0}|{1}|", {std::optional<std::string>{}, std::optional<std::string>{"x"}}, "|x|"},
        {"[{0}]", {nullptr}, "[]"},
        {"[{0}]", {static_cast<const char*>(nullptr)}, "[]"},
        {"{0}", {std::string_view("view")}, "view"},
        {"{0}", {std::string("owned")}, "owned"},
        {"{0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
        {"{0}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"{0:F2}", {"text"}, "text"},
        {"{0:0.00}", {true}, "True"},
        {"{0:yyyy-MM-dd}", {Engine::DateTime(2024, 5, 1)}, "2024-05-01"},
        {"{0}", {Engine::TimeSpan(1, 2, 3, 4)}, "1.02:03:04"},
        // Default text of floating-point values: shortest round trip.
        {"{0}", {0.1}, "0.1"},
        {"{0}", {2.5}, "2.5"},
        {"{0}", {1.0 / 3}, "0.3333333333333333"},
        {"{0}", {1e14}, "100000000000000"},
        {"{0}", {1e15}, "1E+15"},
        {"{0}", {1e20}, "1E+20"},
        {"{0}", {123456789012345680.0}, "1.2345678901234568E+17"},
        {"{0}", {0.0001}, "0.0001"},
        {"{0}", {1e-5}, "1E-05"},
        {"{0}", {-0.0}, "-0"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {16777216.0f}, "16777216"},
        {"{0}", {1e7f}, "1E+07"},
        {"{0}|{1}|{2}", {nan, inf, -inf}, "NaN|Infinity|-Infinity"},
        // Standard numeric formats.
        {"{0:F2}", {2.5}, "2.50"},
        {"{0:F0}", {2.5}, "2"},     // exact tie: to even
        {"{0:F1}", {0.25}, "0.2"},  // exact tie: to even
        {"{0:F1}", {0.35}, "0.3"},  // 0.35 is slightly below 0.35
        {"{0:F2}", {-0.001}, "-0.00"},
        {"{0:F}", {1.0}, "1.00"},
        {"{0:F2}", {7}, "7.00"},
        {"{0:D3}", {7}, "007"},
        {"{0:D3}", {-7}, "-007"},
        {"{0:d}", {1005}, "1005"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:N2}", {1234.567}, "1,234.57"},
        {"{0:N2}", {-1234.5}, "-1,234.50"},
        {"{0:N1}", {999.96}, "1,000.0"},
        {"{0:X}", {255}, "FF"},
        {"{0:x}", {255}, "ff"},
        {"{0:X8}", {255}, "000000FF"},
        {"{0:X}", {-1}, "FFFFFFFF"},
        {"{0:X}", {static_cast<int16_t>(-2)}, "FFFE"},
        {"{0:X}", {static_cast<int64_t>(-1)}, "FFFFFFFFFFFFFFFF"},
        {"{0:E2}", {12345.678}, "1.23E+004"},
        {"{0:e}", {0.0}, "0.000000e+000"},
        {"{0:E1}", {-12345}, "-1.2E+004"},
        {"{0:G}", {12345}, "12345"},
        {"{0:G3}", {12345}, "1.23E+04"},
        {"{0:G3}", {0.000123456}, "0.000123"},
        {"{0:R}", {0.1}, "0.1"},
        {"{0:P1}", {0.256}, "25.6 %"},
        {"{0:P0}", {-0.5}, "-50 %"},
        // Custom numeric formats.
        {"{0:00}", {7}, "07"},
        {"{0:00}", {123}, "123"},
        {"{0:0.00}", {1.5}, "1.50"},
        {"{0:0.00}", {0.125}, "0.13"},    // custom formats round half away from zero
        {"{0:0.00}", {12.345}, "12.35"},  // after the cut to 15 digits
        {"{0:#.#}", {50.0}, "50"},
        {"{0:#.#}", {12.34}, "12.3"},
        {"{0:#.#}", {0.4}, ".4"},
        {"{0:#.#}", {0.0}, ""},
        {"{0:#.#}", {0.004f * 100}, ".4"},
        {"{0:#.#}", {0.1234f * 100}, "12.3"},
        {"{0:#,##0}", {1234567}, "1,234,567"},
        {"{0:#,##0}", {0}, "0"},
        {"{0:#,##0.00}", {-1234.5}, "-1,234.50"},
        {"{0:0,}", {1234567}, "1235"},
        {"{0:0%}", {0.256}, "26%"},
        {"{0:0.0E+00}", {12345.678}, "1.2E+04"},
        {"{0:0.0e0}", {0.00012}, "1.2e-4"},
        {"{0:(###) ###-####}", {5551234567LL}, "(555) 123-4567"},
        {"{0:#,##0.00;(#,##0.00);zero}", {-1234.5}, "(1,234.50)"},
        {"{0:#,##0.00;(#,##0.00);zero}", {0}, "zero"},
        {"{0:0;minus 0}", {-5}, "minus 5"},
        {"{0:0}", {-0.1}, "-0"},  // the sign of a floating-point value survives rounding
        {"{0:0}", {-4}, "-4"},
        {"{0:'#'0 \\%}", {3}, "#3 %"},
        {"{0:#,##0.00}", {std::numeric_limits<double>::max()},
         "179,769,313,486,232,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,"
         "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,"
         "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,"
         "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000.00"},
    };
    // A mismatch is not fatal, so one run reports each row that differs, with its format. Default
    // text of a double changes to an exponent between 1e14 and 1e15, and between 0.0001 and 1e-5.
    // The largest double shows the precision limit of custom formats: 15 significant digits, then
    // zeros.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Engine::StringFormat::Format(c.format, c.args), c.expected) << "format: " << c.format;
    }
}

TEST_F(StringFormatTest, VariadicFormMatchesTheSpanForm) {
    // The index picks the argument, so the version is passed twice for items 1 and 2. The d format
    // adds no group separators, which would spoil the path.
    EXPECT_EQ(Engine::Format("{0}/{1:d}/ResVersion{2:d}.xml", "https://host/res", 1005, 1005),
              "https://host/res/1005/ResVersion1005.xml");
    EXPECT_EQ(Engine::Format("LoadConf Error By Code Error {0}", -99999), "LoadConf Error By Code Error -99999");
    // A call with no arguments is valid as long as the text has no items.
    EXPECT_EQ(Engine::Format("plain"), "plain");
}

struct ErrorCase {
    std::string format;
    std::vector<FormatArg> args;
    // Only a part of the message, so the wording around it may change without breaking the table.
    std::string fragment;
};

TEST_F(StringFormatTest, MalformedFormatsAndMissingArgumentsThrowFormatException) {
    // Some rows fix which check comes first. An index of 9999999 is reported as too large, not as
    // a missing argument. A nested item such as {0:{1}} is refused even though both arguments
    // exist. The type limits the letters: X and D need an integer, R a floating-point value.
    const std::vector<ErrorCase> cases = {
        {"{0", {1}, "unclosed format item"},
        {"abc {", {1}, "unclosed format item"},
        {"{0:F2", {1.0}, "unclosed format item"},
        {"}", {}, "'}' without a matching '{'"},
        {"0}", {1}, "'}' without a matching '{'"},
        {"{a}", {1}, "without a numeric index"},
        {"{}", {1}, "without a numeric index"},
        {"{ 0}", {1}, "without a numeric index"},
        {"{-1}", {1}, "without a numeric index"},
        {"{0,}", {1}, "bad alignment"},
        {"{0,x}", {1}, "bad alignment"},
        {"{0 x}", {1}, "unexpected character"},
        {"{0:{1}}", {1, 2}, "'{' inside a format item"},
        {"{9999999}", {1}, "index too large"},
        {"{1}", {1}, "item {1} has no argument (1 given)"},
        {"{0}", {}, "item {0} has no argument (0 given)"},
        {"{0:X}", {1.5}, "\"X\" is not valid for a double"},
        {"{0:D2}", {1.5f}, "\"D2\" is not valid for a float"},
        {"{0:C}", {3}, "\"C\" is not valid for an integer"},
        {"{0:R}", {3}, "\"R\" is not valid for an integer"},
        {"{0:Q}", {Engine::DateTime(2024, 1, 1)}, "\"Q\" is not a standard date and time format"},
    };
    for (const ErrorCase& c : cases) {
        try {
            Engine::StringFormat::Format(c.format, c.args);
            // Records the failure without leaving the loop, so the later rows still run. An
            // exception of another type would pass the catch below and end the test.
            ADD_FAILURE() << "no exception for format: " << c.format;
        } catch (const Engine::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << "format: " << c.format << ", message: " << e.what();
        }
    }
}

TEST_F(StringFormatTest, FormatExceptionIsAStdException) {
    try {
        // One argument is given, so index 1 is just past the end.
        Engine::Format("{1}", 0);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        // The message carries the offending format in double quotes, which lets a log line be
        // traced to its call.
        EXPECT_NE(std::string(e.what()).find("\"{1}\""), std::string::npos) << e.what();
    }
}

TEST_F(StringFormatTest, NumbersFollowTheCurrentCulture) {
    // Fatal, since each expectation up to the explicit cultures depends on this setting.
    ASSERT_TRUE(Engine::CultureInfo::SetCurrentCulture("de-DE"));
    EXPECT_EQ(Engine::Format("{0}", 0.5), "0,5");
    EXPECT_EQ(Engine::Format("{0:F2}", 1.5f), "1,50");
    // Both separators swap: the point groups the thousands and the comma marks the decimals.
    EXPECT_EQ(Engine::Format("{0:N2}", 1234.5), "1.234,50");
    // The percent sign stands outside the item and is plain text, so the value is not multiplied
    // by 100 as P0 does below.
    EXPECT_EQ(Engine::Format("{0:#.#}%", 12.34), "12,3%");
    EXPECT_EQ(Engine::Format("{0:P0}", 0.5), "50 %");
    // An explicit culture wins over the current one.
    const std::array<FormatArg, 1> args{FormatArg(0.5)};
    // The German culture is still current here; if it leaked in, the result would be "0,5".
    EXPECT_EQ(Engine::StringFormat::Format(Engine::CultureInfo::InvariantCulture(), "{0}", args), "0.5");
    EXPECT_EQ(Engine::StringFormat::ToString(1234.5, "N1", *Engine::CultureInfo::GetCulture("en-US")), "1,234.5");
}

TEST_F(StringFormatTest, ToStringFormatsOneValue) {
    EXPECT_EQ(Engine::StringFormat::ToString(7, "00"), "07");
    EXPECT_EQ(Engine::StringFormat::ToString(123, "00"), "123");
    // The product is the float 50, and #.# leaves out both the zero decimal and the separator.
    EXPECT_EQ(Engine::StringFormat::ToString(0.5f * 100, "#.#"), "50");
    // With no format given, the value takes its shortest round-trip text, as a bare {0} does.
    EXPECT_EQ(Engine::StringFormat::ToString(2.75), "2.75");
}

}  // namespace
