#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Platform/Engine/CultureInfo.h"
#include "ThirdParty/Wrapper/MinigamePlatform.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "tests/ThirdParty/ServicesHarness.h"
#include "tests/support/ProcessState.h"

namespace ThirdParty::Extensions {
namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogType;

// Adds nothing of its own; log, settings, java and androidBuild in the tests below are all
// inherited.
class UtilsTest : public TestSupport::ServicesHarness {};

TEST_F(UtilsTest, GetIntAcceptsOnlyWholeNumbersInRange) {
    // Surrounding white space and one sign are accepted, while a decimal point, a group separator
    // or an exponent spoils the whole text. The range limit is exact: 2147483647 parses and
    // 2147483648, one higher, gives 0. A result of 0 therefore doesn't tell a caller whether the
    // text was a zero or unreadable.
    const std::pair<std::optional<std::string>, int32_t> cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {"+12", 12},
        {"-12", -12},
        {"\t7\n", 7},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", 0},
        {"12.5", 0},
        {"1,000", 0},
        {"1e3", 0},
        {"abc", 0},
        {"", 0},
        {std::nullopt, 0},
        {"1 2", 0},
        {"--1", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Utils::GetInt(text), expected) << text.value_or("<absent>");
    // Unreadable numbers are dropped quietly, unlike unreadable dates, which log an error.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(UtilsTest, GetUIntAndGetLongUseTheirOwnRanges) {
    EXPECT_EQ(Utils::GetUInt("4294967295"), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(Utils::GetUInt("4294967296"), 0u);
    // A negative text gives 0 and does not wrap round to 4294967295.
    EXPECT_EQ(Utils::GetUInt("-1"), 0u);
    EXPECT_EQ(Utils::GetUInt(std::nullopt), 0u);
    EXPECT_EQ(Utils::GetLong("9223372036854775807"), std::numeric_limits<int64_t>::max());
    // One above the largest 64-bit value gives 0; the result is not clamped to the maximum.
    EXPECT_EQ(Utils::GetLong("9223372036854775808"), 0);
    EXPECT_EQ(Utils::GetLong(" -5 "), -5);
    // Refused for its decimal point even though the value is whole.
    EXPECT_EQ(Utils::GetLong("5.0"), 0);
}

TEST_F(UtilsTest, GetFloatFollowsTheCurrentCulture) {
    // Read under the culture the harness starts with, where the comma groups digits ("1,000" is
    // 1000) and the point marks decimals. Exponents are accepted here, which the integer parsers
    // refuse.
    const std::pair<std::optional<std::string>, float> invariant[] = {
        {"1.5", 1.5f}, {" -0.25 ", -0.25f}, {"1,000", 1000.0f},   {"1e3", 1000.0f},
        {"abc", 0.0f}, {"", 0.0f},          {std::nullopt, 0.0f}, {"1.5.5", 0.0f},
    };
    for (const auto& [text, expected] : invariant)
        EXPECT_EQ(Utils::GetFloat(text), expected) << text.value_or("<absent>");

    // An assertion, because the next expectations mean nothing if the switch of culture did not
    // happen.
    ASSERT_TRUE(Engine::CultureInfo::SetCurrentCulture("de-DE"));
    EXPECT_EQ(Utils::GetFloat("1,5"), 1.5f);
    EXPECT_EQ(Utils::GetFloat("1.5"), 15.0f) << "the point is a group separator there";
    EXPECT_EQ(Utils::GetInt("12"), 12);
}

TEST_F(UtilsTest, GetBoolIsFalseOnlyForAbsentEmptyOrExactlyZero) {
    // The text is compared, not parsed or trimmed: "0" is false, but "00", " 0" and even "false"
    // are true.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"", false},  {"0", false}, {"1", true},    {"false", true},
        {"00", true},          {" 0", true}, {"0 ", true}, {"True", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Utils::GetBool(text), expected) << text.value_or("<absent>");
}

TEST_F(UtilsTest, CollectionFormsUseOnlyIndicesInside) {
    // 9000000000 is above the 32-bit range and within the 64-bit one, so GetInt answers 0 for that
    // field where GetLong returns it in full.
    const std::vector<std::string> fields{"7", "0", "2.5", "9000000000", "x"};
    struct Case {
        int32_t index;
        std::string text;
        int32_t integer;
        int64_t longValue;
        float number;
        bool flag;
    };
    // The last four indices step outside: below zero, equal to the size of 5, and the largest
    // possible. Each must behave like an empty text, without reading past the vector.
    const Case cases[] = {
        {0, "7", 7, 7, 7.0f, true},   {1, "0", 0, 0, 0.0f, false},
        {2, "2.5", 0, 0, 2.5f, true}, {3, "9000000000", 0, 9000000000, 9e9f, true},
        {4, "x", 0, 0, 0.0f, true},   {-1, "", 0, 0, 0.0f, false},
        {5, "", 0, 0, 0.0f, false},   {std::numeric_limits<int32_t>::max(), "", 0, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Utils::GetString(fields, c.index), c.text);
        EXPECT_EQ(Utils::GetInt(fields, c.index), c.integer);
        EXPECT_EQ(Utils::GetLong(fields, c.index), c.longValue);
        EXPECT_EQ(Utils::GetFloat(fields, c.index), c.number);
        EXPECT_EQ(Utils::GetBool(fields, c.index), c.flag);
    }
    EXPECT_EQ(Utils::GetString(std::nullopt, 0), "");
    EXPECT_EQ(Utils::GetInt(std::nullopt, 0), 0);
    EXPECT_FALSE(Utils::GetBool(std::nullopt, 0));
    EXPECT_EQ(Utils::GetString(std::vector<std::string>{}, 0), "");
}

TEST_F(UtilsTest, GetDateTimeReadsWallClockValues) {
    struct Case {
        std::string text;
        DateTime expected;
    };
    // A time needs three parts, so "6:7" is dropped and midnight remains, as it does after a
    // double space. Parts beyond the third are ignored: "2024/3/5/9 1:2:3" still gives 5 March at
    // 01:02:03.
    const Case cases[] = {
        {"2024/3/5 6:7:8", DateTime(2024, 3, 5, 6, 7, 8)},
        {"2024/03/05 06:07:08", DateTime(2024, 3, 5, 6, 7, 8)},
        {"2024/03/05", DateTime(2024, 3, 5)},
        {"2024/3/5 6:7", DateTime(2024, 3, 5)},
        {"2024/3/5  6:7:8", DateTime(2024, 3, 5)},
        {"2024/3/5/9 1:2:3", DateTime(2024, 3, 5, 1, 2, 3)},
        {"2024/3/5 1:2:3:4 extra", DateTime(2024, 3, 5, 1, 2, 3)},
        {"2024/2/29 23:59:59", DateTime(2024, 2, 29, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        const DateTime parsed = Utils::GetDateTime(c.text);
        EXPECT_EQ(parsed, c.expected) << c.text;
        // The text carries no zone, so the kind stays open. GetTimeStamp later counts such a value
        // as local time.
        EXPECT_EQ(parsed.Kind(), DateTimeKind::Unspecified) << c.text;
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(UtilsTest, GetDateTimeFallsBackToNow) {
    // The comparisons below are for equality, so the clock must stand still between this read and
    // the calls.
    const DateTime now = DateTime::Now();
    struct Case {
        std::optional<std::string> text;
        int errorLines;
    };
    // Absent and empty texts fall back without a log line; any other unreadable text costs one
    // error. The bad values sit just past a limit: 29 February in a common year, hour 24, minute
    // 60, year 10000.
    const Case cases[] = {
        {std::nullopt, 0},      {"", 0},          {"2023/2/29 1:2:3", 1},
        {"2024/3", 1},          {"2024/13/1", 1}, {"2024/3/5 24:0:0", 1},
        {"2024/3/5 1:60:0", 1}, {"-1/3/5", 1},    {"10000/1/1", 1},
        {"a/b/c", 1},           {"12:00:00", 1},
    };
    for (const Case& c : cases) {
        // Without this the error lines of earlier cases would be counted again.
        log.Clear();
        EXPECT_EQ(Utils::GetDateTime(c.text), now) << c.text.value_or("<absent>");
        const auto lines = Lines(LogType::Error);
        // Must stop the test on a mismatch, since lines[0] is read next.
        ASSERT_EQ(static_cast<int>(lines.size()), c.errorLines) << c.text.value_or("<absent>");
        if (c.errorLines == 1) {
            EXPECT_EQ(lines[0].rfind("CallJava ", 0), 0u) << lines[0];
        }
    }
}

TEST_F(UtilsTest, GetTimeStampCountsUtcSecondsInThirtyTwoBits) {
    struct Case {
        DateTime date;
        int32_t expected;
    };
    // Fractions are cut towards zero, not downwards: 1.9 seconds gives 1 and half a second before
    // 1970 gives 0. One second past 2147483647 wraps to the smallest 32-bit value instead of being
    // clamped.
    const Case cases[] = {
        {DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc), 0},
        {DateTime(1970, 1, 1, 0, 0, 1, 900, DateTimeKind::Utc), 1},
        {DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc), 0},
        {DateTime(1969, 12, 31, 23, 59, 59, DateTimeKind::Utc), -1},
        {DateTime(2038, 1, 19, 3, 14, 7, DateTimeKind::Utc), std::numeric_limits<int32_t>::max()},
        {DateTime(2038, 1, 19, 3, 14, 8, DateTimeKind::Utc), std::numeric_limits<int32_t>::min()},
        {DateTime(2024, 5, 1, 0, 0, 0, DateTimeKind::Utc), 1714521600},
        // The harness fixes the device zone at UTC+8: a wall-clock value counts as local.
        {DateTime(1970, 1, 1, 8, 0, 0), 0},
        {DateTime(2024, 5, 1, 8, 0, 0, DateTimeKind::Local), 1714521600},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::GetTimeStamp(c.date), c.expected) << c.date.ToString("O");
}

TEST_F(UtilsTest, GetDeviceNameJoinsAndTrimsTheBuildFacts) {
    struct Case {
        std::optional<std::string> manufacturer;
        std::optional<std::string> model;
        std::string expected;
    };
    // The two facts are joined by a space and the ends trimmed, so an absent half leaves no stray
    // space: "Acme" alone stays "Acme".
    const Case cases[] = {
        {" Acme", "Phone X ", "Acme Phone X"},
        {"Acme", std::nullopt, "Acme"},
        {std::nullopt, "Phone", "Phone"},
        {std::nullopt, std::nullopt, ""},
        {"\u534e\u4e3a", "P60", "\u534e\u4e3a P60"},
    };
    for (const Case& c : cases) {
        androidBuild->SetManufacturer(c.manufacturer);
        androidBuild->SetModel(c.model);
        EXPECT_EQ(Utils::GetDeviceName(), c.expected);
        // Each call must give back the Java handles it took; a leak would show up in the first
        // case that caused it.
        EXPECT_EQ(java->LiveHandleCount(), 0u);
    }
}

TEST_F(UtilsTest, GetDeviceNameFallsBackToTheEngineModelSilently) {
    settings.deviceModel = "Desk 3000";
    ApplySettings();
    // With the build facts gone, the name has to come from the engine setting applied just above.
    androidBuild.reset();
    EXPECT_EQ(Utils::GetDeviceName(), "Desk 3000");
    EXPECT_EQ(java->LiveHandleCount(), 0u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(UtilsTest, MinigamePlatformNamesAreWritableAndTheOneResetPutsEachBack) {
    struct Case {
        std::string* slot;
        const char* name;
    };
    const Case cases[] = {
        {&MinigamePlatform::ios, "ios"},   {&MinigamePlatform::android, "android"},
        {&MinigamePlatform::ohos, "ohos"}, {&MinigamePlatform::windows, "windows"},
        {&MinigamePlatform::mac, "mac"},   {&MinigamePlatform::devtools, "devtools"},
    };
    // A game may write its own names; the next process (here: the reset) starts from these again.
    for (const Case& c : cases) *c.slot = std::string("changed-") + c.name;
    EXPECT_EQ(MinigamePlatform::devtools, "changed-devtools");
    TestSupport::ResetProcessState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(*c.slot, c.name);
    }
}

}  // namespace
}  // namespace ThirdParty::Extensions
