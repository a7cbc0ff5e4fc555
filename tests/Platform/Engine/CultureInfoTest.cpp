#include "Platform/Engine/CultureInfo.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProcessState.h"

namespace {

using Engine::CultureInfo;

class CultureInfoTest : public ::testing::Test {
protected:
    void SetUp() override { TestSupport::ResetProcessState(); }
    void TearDown() override { TestSupport::ResetProcessState(); }
};

TEST_F(CultureInfoTest, DefaultsToInvariantAndSwitchesByName) {
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "");
    EXPECT_EQ(CultureInfo::CurrentCulture().NumberFormat().decimalSeparator, ".");

    // Lookup ignores letter case, and the culture reports its own spelling, "de-DE", not the one
    // passed in.
    ASSERT_TRUE(CultureInfo::SetCurrentCulture("DE-de"));
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "de-DE");
    EXPECT_EQ(CultureInfo::CurrentCulture().NumberFormat().decimalSeparator, ",");
    EXPECT_EQ(CultureInfo::CurrentCulture().NumberFormat().groupSeparator, ".");

    // A failed switch must keep the culture that was active, so the name is read again afterwards.
    EXPECT_FALSE(CultureInfo::SetCurrentCulture("xx-YY"));
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "de-DE");
    EXPECT_EQ(CultureInfo::GetCulture("xx-YY"), nullptr);

    CultureInfo::ResetForTests();
    // Compares addresses: after a reset the current culture is the invariant object itself, not an
    // equal copy.
    EXPECT_EQ(&CultureInfo::CurrentCulture(), &CultureInfo::InvariantCulture());
}

struct IntCase {
    std::string text;
    std::optional<int32_t> expected;
};

// White space may surround the number but not split it, and a sign must touch the digits. The
// entry built with length 3 really holds a trailing NUL, which is accepted; without the length the
// string would stop before it. The magnitude 2147483648 is valid only with a minus sign.
TEST_F(CultureInfoTest, Int32ParseAcceptsWhiteSpaceAndOneSignOnly) {
    const std::vector<IntCase> cases = {
        {"12", 12},
        {" 12 ", 12},
        {"\t12\r\n", 12},
        {"+12", 12},
        {"-12", -12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {std::string("12\0", 3), 12},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"12.5", std::nullopt},
        {"1,000", std::nullopt},
        {"1e3", std::nullopt},
        {"1 2", std::nullopt},
        {"- 1", std::nullopt},
        {"+-1", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(CultureInfo::TryParseInt32(c.text), c.expected) << "text: \"" << c.text << "\"";
    }
}

TEST_F(CultureInfoTest, OtherIntegerWidthsCheckTheirRange) {
    EXPECT_EQ(CultureInfo::TryParseUInt32("4294967295"), 4294967295u);
    EXPECT_EQ(CultureInfo::TryParseUInt32("4294967296"), std::nullopt);
    EXPECT_EQ(CultureInfo::TryParseUInt32("-1"), std::nullopt);
    // A minus sign is not refused as such for unsigned types: "-0" has the value 0 and fits, while
    // "-1" does not.
    EXPECT_EQ(CultureInfo::TryParseUInt32("-0"), 0u);
    EXPECT_EQ(CultureInfo::TryParseInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(CultureInfo::TryParseInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(CultureInfo::TryParseUInt64("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(CultureInfo::TryParseUInt64("18446744073709551616"), std::nullopt);
}

struct FloatCase {
    std::string text;
    std::optional<double> expected;
};

// Group separators are skipped without checking group sizes, so "1,,2" is 12. They need a digit
// before them and may not follow the decimal point, which refuses ",5" and "1.5,0". Values too
// large become infinity and values too small become zero, while integers out of range are refused.
TEST_F(CultureInfoTest, DoubleParseFollowsTheFloatStyleWithGroups) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<FloatCase> cases = {
        {"1.5", 1.5},
        {"  2.5  ", 2.5},
        {"+3", 3.0},
        {"-0.25", -0.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"1,000", 1000.0},
        {"1,000.25", 1000.25},
        {"1,,2", 12.0},
        {"1,", 1.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"2.5e+1", 25.0},
        {"0.1", 0.1},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"Infinity", inf},
        {"-infinity", -inf},
        {" +INFINITY ", inf},
        {",5", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.5,0", std::nullopt},
        {"1 000", std::nullopt},
        {"0x10", std::nullopt},
        {"- 1", std::nullopt},
        {"", std::nullopt},
        {"Inf", std::nullopt},
    };
    for (const FloatCase& c : cases) {
        // The comparison is exact, so 0.1 must be the very double the compiler makes from the same
        // literal.
        EXPECT_EQ(CultureInfo::TryParseDouble(c.text), c.expected) << "text: \"" << c.text << "\"";
    }
    const std::optional<double> nan = CultureInfo::TryParseDouble("-nan");
    ASSERT_TRUE(nan.has_value());
    // NaN is not equal to itself, so it cannot be a row of the table. Negative zero equals zero,
    // so the next check has to look at the sign bit.
    EXPECT_TRUE(std::isnan(*nan));
    EXPECT_TRUE(std::signbit(*CultureInfo::TryParseDouble("-0")));
}

TEST_F(CultureInfoTest, SingleParseRoundsOnceAndOverflowsToInfinity) {
    EXPECT_EQ(CultureInfo::TryParseSingle("1.5"), 1.5f);
    EXPECT_EQ(CultureInfo::TryParseSingle("0.1"), 0.1f);
    // The largest float is about 3.4e38, so 1e39 overflows, though a double could hold it.
    EXPECT_EQ(CultureInfo::TryParseSingle("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(CultureInfo::TryParseSingle("1e-50"), 0.0f);
    // A long mantissa still rounds correctly (not through a double first).
    EXPECT_EQ(CultureInfo::TryParseSingle("16777217.000000000000001"), 16777218.0f);
}

TEST_F(CultureInfoTest, CommaDecimalCultureReadsItsOwnSeparators) {
    ASSERT_TRUE(CultureInfo::SetCurrentCulture("de-DE"));
    EXPECT_EQ(CultureInfo::TryParseSingle("1,5"), 1.5f);
    // The roles are swapped: the point is dropped as a group separator and the comma starts the
    // fraction.
    EXPECT_EQ(CultureInfo::TryParseDouble("1.234,5"), 1234.5);
    // The point is a group separator here.
    EXPECT_EQ(CultureInfo::TryParseDouble("1.5"), 15.0);
    // Integer parsing takes no group separators, in this culture as in the invariant one.
    EXPECT_EQ(CultureInfo::TryParseInt32("1.000"), std::nullopt);
    // Explicit cultures do not depend on the current one.
    EXPECT_EQ(CultureInfo::TryParseDouble("1.5", CultureInfo::InvariantCulture()), 1.5);
    // A culture that groups with a no-break space also takes a plain one.
    const CultureInfo& russian = *CultureInfo::GetCulture("ru-RU");
    EXPECT_EQ(CultureInfo::TryParseDouble("1\u00A0000,5", russian), 1000.5);
    EXPECT_EQ(CultureInfo::TryParseDouble("1 000,5", russian), 1000.5);
}

TEST_F(CultureInfoTest, APlainSpaceStandsForEitherNoBreakGroupSeparator) {
    struct Case {
        const char* culture;
        const char* text;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"ru-RU", "1\u00A0000,5", 1000.5},      // its own separator, U+00A0
        {"ru-RU", "1 000,5", 1000.5},           // typed blank
        {"fr-FR", "1\u202F000,5", 1000.5},      // its own separator, the narrow U+202F
        {"fr-FR", "1 000,5", 1000.5},           // typed blank
        {"fr-FR", "-12 345 678", -12345678},    // every group
        {"fr-FR", " 1 000 ", 1000},             // white space around still trims
        {"fr-FR", "1\u00A0000", std::nullopt},  // the other no-break space is not a blank
        {"ru-RU", "1\u202F000", std::nullopt},
        {"de-DE", "1 000", std::nullopt},  // a culture that groups with "." takes no blank
        {"", "1 000", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " \"" + c.text + "\"");
        const CultureInfo* culture = CultureInfo::GetCulture(c.culture);
        ASSERT_NE(culture, nullptr);
        EXPECT_EQ(CultureInfo::TryParseDouble(c.text, *culture), c.expected);
    }
}

}  // namespace
