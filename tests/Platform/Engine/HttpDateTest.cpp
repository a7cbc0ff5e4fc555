#include "Platform/Engine/HttpDate.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "tests/support/ProcessState.h"

namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::HttpDate;

class HttpDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The harness's clock starts at 2026-01-01 00:00:00 UTC: two-digit years are read against 2026.
        TestSupport::ResetProcessState();
        Engine::TimeZoneSetting::UseFixedOffset(8 * 60);
    }
    void TearDown() override { TestSupport::ResetProcessState(); }
};

TEST_F(HttpDateTest, ParsesTheThreeFormsToUtc) {
    const DateTime expected(1994, 11, 6, 8, 49, 37, DateTimeKind::Utc);
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "Sun Nov 06 08:49:37 1994", " \tSun, 06 Nov 1994 08:49:37 GMT "}) {
        const std::optional<DateTime> parsed = HttpDate::Parse(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->Ticks(), expected.Ticks()) << text;
        EXPECT_EQ(parsed->Kind(), DateTimeKind::Utc) << text;
    }
}

TEST_F(HttpDateTest, TwoDigitYearsAreAtMostFiftyYearsAhead) {
    EXPECT_EQ(HttpDate::Parse("Thursday, 01-Jan-76 00:00:00 GMT")->Year(), 2076);
    EXPECT_EQ(HttpDate::Parse("Saturday, 01-Jan-77 00:00:00 GMT")->Year(), 1977);
    EXPECT_EQ(HttpDate::Parse("Tuesday, 01-Jan-30 00:00:00 GMT")->Year(), 2030);
}

TEST_F(HttpDateTest, RejectsTextsOutsideTheGrammarOrRange) {
    const std::vector<std::string> rejected = {
        "",
        "Sun, 06 Nov 1994 08:49:37",          // no zone
        "Sun, 06 Nov 1994 08:49:37 UTC",      // only GMT is allowed
        "Sun, 06 Nov 1994 08:49:37 +0000",
        "Sun, 31 Nov 1994 08:49:37 GMT",      // November has 30 days
        "Sun, 00 Nov 1994 08:49:37 GMT",
        "Sun, 06 Foo 1994 08:49:37 GMT",      // bad month
        "Xyz, 06 Nov 1994 08:49:37 GMT",      // bad day name
        "Sunday, 06 Nov 1994 08:49:37 GMT",   // long day name in the fixed form
        "Sun, 06-Nov-94 08:49:37 GMT",        // short day name in the RFC 850 form
        "Sun, 6 Nov 1994 08:49:37 GMT",       // one-digit day
        "Sun, 06 Nov 94 08:49:37 GMT",        // two-digit year in the fixed form
        "Sun, 06 Nov 0000 08:49:37 GMT",      // year 0
        "Sun, 06 Nov 1994 24:00:00 GMT",
        "Sun, 06 Nov 1994 08:60:00 GMT",
        "Sun, 06 Nov 1994 08:49:60 GMT",
        "Sun, 06 Nov 1994 8:49:37 GMT",
        "sun, 06 nov 1994 08:49:37 gmt",      // names are case-sensitive
        "Sun, 06 Nov 1994 08:49:37 GMT x",
        "Sun Nov 6 08:49:37 1994",            // asctime pads the day with a blank
        "Sun Nov  6 08:49:37 94",
        "Sun Nov  6 08:49:37 1994 GMT",
        "2024-05-01 10:00:00",
    };
    for (const std::string& text : rejected) EXPECT_EQ(HttpDate::Parse(text), std::nullopt) << text;
}

TEST_F(HttpDateTest, DayNameIsNotCheckedAgainstTheDate) {
    // 6 November 1994 was a Sunday; the redundant name carries no information.
    EXPECT_TRUE(HttpDate::Parse("Mon, 06 Nov 1994 08:49:37 GMT").has_value());
}

TEST_F(HttpDateTest, FormatWritesTheFixedFormOfTheInstant) {
    EXPECT_EQ(HttpDate::Format(DateTime(1994, 11, 6, 8, 49, 37, DateTimeKind::Utc)), "Sun, 06 Nov 1994 08:49:37 GMT");
    // Local (UTC+8 here) and unspecified values are converted first.
    EXPECT_EQ(HttpDate::Format(DateTime(1994, 11, 6, 16, 49, 37, DateTimeKind::Local)), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(HttpDate::Format(DateTime(1994, 11, 6, 16, 49, 37)), "Sun, 06 Nov 1994 08:49:37 GMT");
    const DateTime now = DateTime::UtcNow();
    EXPECT_EQ(HttpDate::Parse(HttpDate::Format(now)), now);
}

TEST_F(HttpDateTest, ServerDateInLocalTime) {
    // The server-date reading of an HTTP response: the header's instant in local time.
    const std::optional<DateTime> header = HttpDate::Parse("Wed, 01 May 2024 02:00:00 GMT");
    ASSERT_TRUE(header.has_value());
    const DateTime local = header->ToLocalTime();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local, DateTime(2024, 5, 1, 10, 0, 0));
}

}  // namespace
