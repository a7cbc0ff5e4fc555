/*
 * Checks date values, their arithmetic, time zone conversion, formatting and parsing. Two
 * process-wide settings feed the results: the virtual clock, which gives the current time and the
 * century of two-digit years, and the time zone, which links local and UTC values. The fixture
 * sets both to known values, and a test that needs another zone switches it in its own body. Many
 * checks go through `Describe`, because it shows the kind of a value, which the equality operator
 * ignores.
 */
#include "Platform/Engine/DateTime.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Engine/FormatException.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/TimeSpan.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "tests/support/ProcessState.h"

namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::DateTimeStyles;
using Engine::TimeSpan;
using Engine::TimeZoneSetting;

// 2026-01-01 00:00:00 UTC.
constexpr double kClockStart = 1767225600.0;

class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The harness's clock starts at 2026-01-01 00:00:00 UTC: two-digit years are read against 2026.
        TestSupport::ResetProcessState();
        // A fixed UTC+8 makes local results the same on any machine. It is set after the reset,
        // which could otherwise undo it.
        TimeZoneSetting::UseFixedOffset(8 * 60);
    }
    void TearDown() override { TestSupport::ResetProcessState(); }
};

// Switches to a named zone, or skips the test on a machine without zoneinfo data.
#define USE_ZONE_OR_SKIP(name)                                                                      \
    do {                                                                                            \
        if (!TimeZoneSetting::UseZoneName(name)) GTEST_SKIP() << "no zoneinfo data for " << (name); \
    } while (0)

// Gives all seven fraction digits, one tick being 100 ns, followed by the kind. The names are
// picked by the enumerator's number, so their order must match 0, 1 and 2 of `DateTimeKind`.
std::string Describe(const DateTime& value) {
    static const char* kKinds[] = {"Unspecified", "Utc", "Local"};
    return value.ToString("yyyy-MM-dd HH:mm:ss.fffffff") + " " + kKinds[static_cast<int>(value.Kind())];
}

TEST_F(DateTimeTest, PartsAndComponents) {
    const DateTime value(2024, 3, 5, 6, 7, 8, 9);
    EXPECT_EQ(value.Year(), 2024);
    EXPECT_EQ(value.Month(), 3);
    EXPECT_EQ(value.Day(), 5);
    EXPECT_EQ(value.Hour(), 6);
    EXPECT_EQ(value.Minute(), 7);
    EXPECT_EQ(value.Second(), 8);
    EXPECT_EQ(value.Millisecond(), 9);
    EXPECT_EQ(value.DayOfWeek(), Engine::DayOfWeek::Tuesday);
    // 2024 is a leap year, so 5 March is day 31 + 29 + 5 = 65.
    EXPECT_EQ(value.DayOfYear(), 31 + 29 + 5);
    EXPECT_EQ(value.Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(value.Date(), DateTime(2024, 3, 5));
    EXPECT_EQ(value.TimeOfDay(), TimeSpan(0, 6, 7, 8, 9));

    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // A millisecond has 10000 ticks, so the last representable tick lies 9999 after the start of
    // the last millisecond.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999, DateTime::MaxTicks);
    EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), Engine::DayOfWeek::Monday);
}

TEST_F(DateTimeTest, InvalidCombinationsAreRejected) {
    struct Case {
        int year, month, day, hour, minute, second;
    };
    // Most rows break one field by a single step past its range. 29 February is refused in 2023
    // and also in 1900, since a century year is a leap year only when it divides by 400; 2000
    // passes below.
    const std::vector<Case> invalid = {
        {2023, 2, 29, 0, 0, 0}, {0, 1, 1, 0, 0, 0},    {10000, 1, 1, 0, 0, 0}, {2024, 13, 1, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0},  {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60}, {2024, 1, 1, -1, 0, 0}, {1900, 2, 29, 0, 0, 0},
    };
    for (const Case& c : invalid) {
        EXPECT_EQ(DateTime::TryCreate(c.year, c.month, c.day, c.hour, c.minute, c.second), std::nullopt)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
    }
    EXPECT_TRUE(DateTime::TryCreate(2024, 2, 29).has_value());
    EXPECT_TRUE(DateTime::TryCreate(2000, 2, 29).has_value());

    // Written as try and catch because the exact message is compared, which `EXPECT_THROW` cannot
    // do. `FAIL` leaves the test if the constructor accepts the date.
    try {
        DateTime(2023, 2, 29);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Year, Month, and Day parameters describe an un-representable DateTime.");
    }
    EXPECT_THROW(DateTime(2024, 1, 1, 25, 0, 0), std::out_of_range);
    // The form with a single number takes ticks, and these start at 0.
    EXPECT_THROW(DateTime(-1), std::out_of_range);
}

TEST_F(DateTimeTest, DifferencesArithmeticAndComparisons) {
    const DateTime start(2024, 1, 31, 23, 59, 59);
    // The start is one second before midnight at the end of January, so 1.5 seconds carry through
    // day and month and leave half a second.
    EXPECT_EQ(start.AddSeconds(1.5), DateTime(2024, 2, 1, 0, 0, 0, 500));
    EXPECT_EQ(start.AddMilliseconds(0.00005).Ticks(), start.Ticks());  // half a tick is dropped
    EXPECT_EQ(start.AddTicks(1).Ticks(), start.Ticks() + 1);
    EXPECT_EQ(start.AddDays(-31), DateTime(2023, 12, 31, 23, 59, 59));
    EXPECT_EQ(start.AddHours(0.5), DateTime(2024, 2, 1, 0, 29, 59));
    // A day that the target month lacks moves back to that month's last day: 31 January becomes 29
    // February, 31 January less two months becomes 30 November, and 29 February a year on becomes
    // 28 February.
    EXPECT_EQ(start.AddMonths(1), DateTime(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(start.AddMonths(-2), DateTime(2023, 11, 30, 23, 59, 59));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    // Leaving the range by arithmetic throws, in contrast to zone conversion, which clamps.
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue().AddSeconds(-1), std::out_of_range);

    const TimeSpan left = DateTime(2024, 5, 2, 10, 0, 5) - DateTime(2024, 5, 1, 10, 0, 0);
    EXPECT_EQ(left.Days(), 1);
    EXPECT_EQ(left.Hours(), 0);
    EXPECT_EQ(left.Minutes(), 0);
    // `Seconds` is only the part left after days, hours and minutes, here 5, while `TotalSeconds`
    // is the whole span, 86400 + 5.
    EXPECT_EQ(left.Seconds(), 5);
    EXPECT_DOUBLE_EQ(left.TotalSeconds(), 86405.0);
    EXPECT_DOUBLE_EQ(left.TotalHours(), 86405.0 / 3600);
    EXPECT_EQ(left.ToString(), "1.00:00:05");
    // A fraction is written with seven digits when there is one; the span above has none and ends
    // at the seconds.
    EXPECT_EQ((-TimeSpan::FromMilliseconds(1500)).ToString(), "-00:00:01.5000000");
    EXPECT_DOUBLE_EQ(TimeSpan(5000).TotalMilliseconds(), 0.5);

    // Comparisons ignore the kind, as the original platform's do.
    EXPECT_EQ(DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind::Utc), DateTime(2024, 1, 1));
    EXPECT_LT(DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddTicks(1));
    EXPECT_EQ(start + TimeSpan(0, 0, 1) - TimeSpan(0, 0, 1), start);
}

TEST_F(DateTimeTest, UnixTimeConversions) {
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0), DateTime::UnixEpoch());
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(1500), DateTime(1970, 1, 1, 0, 0, 1, 500));
    // The nearest double to this number ends in about .0999999046, or 999999.05 ticks. Rounding to
    // a whole tick would give 999999, so the exact 100 ms expected here needs coarser rounding.
    EXPECT_EQ(DateTime::FromUnixSeconds(1714557600.1).Ticks(),
              DateTime(2024, 5, 1, 10, 0, 0, 100, DateTimeKind::Utc).Ticks());
    // Half a millisecond must survive, so that rounding may not be as coarse as whole
    // milliseconds.
    EXPECT_EQ(DateTime::FromUnixSeconds(0.0005).Ticks(), DateTime::UnixEpochTicks + 5000);
    EXPECT_EQ(DateTime::FromUnixSeconds(-0.5).Ticks(), DateTime::UnixEpochTicks - 5'000'000);
    // Rounds down and not toward zero: half a second before the epoch is second -1.
    EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc).ToUnixTimeSeconds(), -1);
    EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 1, 900, DateTimeKind::Utc).ToUnixTimeMilliseconds(), 1900);
    // Unspecified counts as local (UTC+8 here).
    EXPECT_EQ(DateTime(1970, 1, 1, 8, 0, 0).ToUnixTimeSeconds(), 0);
}

TEST_F(DateTimeTest, NowFollowsTheVirtualClockAndTheZone) {
    EXPECT_EQ(Describe(DateTime::UtcNow()), "2026-01-01 00:00:00.0000000 Utc");
    EXPECT_EQ(Describe(DateTime::Now()), "2026-01-01 08:00:00.0000000 Local");
    // Moves the virtual clock without waiting, so the expected time is exact to the tick.
    Engine::Time::Advance(1.25);
    EXPECT_EQ(Describe(DateTime::Now()), "2026-01-01 08:00:01.2500000 Local");
    // Midnight is taken in local time. In UTC the same instant is still 16:00 on the day before.
    EXPECT_EQ(Describe(DateTime::Today()), "2026-01-01 00:00:00.0000000 Local");
}

TEST_F(DateTimeTest, LocalAndUtcConversionsUnderAFixedOffset) {
    const DateTime utc(2024, 5, 1, 2, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(Describe(utc.ToLocalTime()), "2024-05-01 10:00:00.0000000 Local");
    // A value that already has the wanted kind comes back unchanged; the offset must not be
    // applied twice.
    EXPECT_EQ(Describe(utc.ToUniversalTime()), "2024-05-01 02:00:00.0000000 Utc");
    const DateTime local(2024, 5, 1, 10, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(Describe(local.ToUniversalTime()), "2024-05-01 02:00:00.0000000 Utc");
    EXPECT_EQ(Describe(local.ToLocalTime()), "2024-05-01 10:00:00.0000000 Local");
    // Unspecified: local on the way to UTC, UTC on the way to local.
    const DateTime plain(2024, 5, 1, 10, 0, 0);
    EXPECT_EQ(Describe(plain.ToUniversalTime()), "2024-05-01 02:00:00.0000000 Utc");
    EXPECT_EQ(Describe(plain.ToLocalTime()), "2024-05-01 18:00:00.0000000 Local");
    // Out of range clamps.
    EXPECT_EQ(DateTime::MinValue().ToUniversalTime().Ticks(), 0);
    EXPECT_EQ(DateTime::MaxValue().ToLocalTime().Ticks(), DateTime::MaxTicks);

    // The sign covers hours and minutes together, giving -330 minutes. 02:00 UTC less 5:30 is
    // 20:30 on the previous day.
    TimeZoneSetting::UseFixedOffset(-(5 * 60 + 30));
    EXPECT_EQ(Describe(utc.ToLocalTime()), "2024-04-30 20:30:00.0000000 Local");
    EXPECT_EQ(TimeZoneSetting::Describe(), "UTC-05:30");
    EXPECT_THROW(TimeZoneSetting::UseFixedOffset(15 * 60), std::out_of_range);
}

TEST_F(DateTimeTest, NamedZoneFollowsDaylightSavingTime) {
    // The macro skips by returning from the function it stands in, so it belongs directly in the
    // test body and before the checks that depend on the zone.
    USE_ZONE_OR_SKIP("Europe/Berlin");
    EXPECT_EQ(TimeZoneSetting::CurrentMode(), TimeZoneSetting::Mode::ZoneName);
    EXPECT_EQ(TimeZoneSetting::Describe(), "Europe/Berlin");

    // The same UTC hour gives 13:00 in January and 14:00 in July, as the offset is looked up for
    // the instant and not once for the zone.
    EXPECT_EQ(Describe(DateTime(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc).ToLocalTime()),
              "2024-01-15 13:00:00.0000000 Local");
    EXPECT_EQ(Describe(DateTime(2024, 7, 15, 12, 0, 0, DateTimeKind::Utc).ToLocalTime()),
              "2024-07-15 14:00:00.0000000 Local");
    EXPECT_EQ(Describe(DateTime(2024, 7, 15, 14, 0, 0).ToUniversalTime()), "2024-07-15 12:00:00.0000000 Utc");

    // Clocks go back at 03:00 CEST on 27 October 2024: both instants show 02:30.
    EXPECT_EQ(Describe(DateTime(2024, 10, 27, 0, 30, 0, DateTimeKind::Utc).ToLocalTime()),
              "2024-10-27 02:30:00.0000000 Local");
    EXPECT_EQ(Describe(DateTime(2024, 10, 27, 1, 30, 0, DateTimeKind::Utc).ToLocalTime()),
              "2024-10-27 02:30:00.0000000 Local");
    // The repeated wall time, and the one skipped on 31 March, use the standard offset.
    EXPECT_EQ(Describe(DateTime(2024, 10, 27, 2, 30, 0).ToUniversalTime()), "2024-10-27 01:30:00.0000000 Utc");
    EXPECT_EQ(Describe(DateTime(2024, 3, 31, 2, 30, 0).ToUniversalTime()), "2024-03-31 01:30:00.0000000 Utc");
    // 03:30 exists and is summer time, so two hours come off. It meets the skipped 02:30 above,
    // less one hour, at the same UTC instant.
    EXPECT_EQ(Describe(DateTime(2024, 3, 31, 3, 30, 0).ToUniversalTime()), "2024-03-31 01:30:00.0000000 Utc");

    const int64_t summer = DateTime(2024, 7, 1, 0, 0, 0, DateTimeKind::Utc).ToUnixTimeSeconds();
    EXPECT_TRUE(TimeZoneSetting::IsDaylightSavingTime(summer));
    // The offset is in seconds and includes the summer hour: 2 * 3600 = 7200.
    EXPECT_EQ(TimeZoneSetting::UtcOffsetSeconds(summer), 7200);
}

TEST_F(DateTimeTest, ZoneNamesAreCheckedAndResetRestoresTheMachineZone) {
    USE_ZONE_OR_SKIP("Asia/Shanghai");
    EXPECT_EQ(Describe(DateTime(2024, 5, 1, 2, 0, 0, DateTimeKind::Utc).ToLocalTime()),
              "2024-05-01 10:00:00.0000000 Local");

    // An unknown name, a path leading upwards, an absolute path and an empty name are all refused,
    // and a refusal keeps the zone chosen before.
    EXPECT_FALSE(TimeZoneSetting::UseZoneName("Mars/Olympus_Mons"));
    EXPECT_FALSE(TimeZoneSetting::UseZoneName("../../etc/passwd"));
    EXPECT_FALSE(TimeZoneSetting::UseZoneName("/usr/share/zoneinfo/UTC"));
    EXPECT_FALSE(TimeZoneSetting::UseZoneName(""));
    EXPECT_EQ(TimeZoneSetting::Describe(), "Asia/Shanghai");

    // A reset selects the machine's own zone and not UTC, so no local time is checked after it:
    // the result would depend on the host.
    TimeZoneSetting::ResetForTests();
    EXPECT_EQ(TimeZoneSetting::CurrentMode(), TimeZoneSetting::Mode::Machine);
    EXPECT_EQ(TimeZoneSetting::Describe(), "machine");
}

TEST_F(DateTimeTest, ToStringWithStandardAndCustomPatterns) {
    const DateTime value(2024, 5, 1, 13, 4, 5, 67);
    // A lone letter such as "s" or "d" selects a standard pattern, while a leading % makes it a
    // custom field: "d" gives the whole date, "%d" only the day. "u" and "R" add their Z or GMT
    // without shifting the time. An empty format means the default one, and "%K" writes nothing
    // for an unspecified kind.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"yyyy-MM-dd HH:mm:ss", "2024-05-01 13:04:05"},
        {"yy/M/d h:m:s tt", "24/5/1 1:4:5 PM"},
        {"ddd, dd MMM yyyy", "Wed, 01 May 2024"},
        {"dddd MMMM", "Wednesday May"},
        {"HH:mm:ss.fff", "13:04:05.067"},
        {"HH:mm:ss.FFFFFFF", "13:04:05.067"},
        {"'at' HH\\h", "at 13h"},
        {"%d", "1"},
        {"%M", "5"},
        {"s", "2024-05-01T13:04:05"},
        {"u", "2024-05-01 13:04:05Z"},
        {"R", "Wed, 01 May 2024 13:04:05 GMT"},
        {"d", "05/01/2024"},
        {"T", "13:04:05"},
        {"", "05/01/2024 13:04:05"},
        {"%K", ""},
        {"%y", "24"},
    };
    for (const auto& [format, expected] : cases) EXPECT_EQ(value.ToString(format), expected) << format;
    EXPECT_EQ(value.ToString(), "05/01/2024 13:04:05");
    // Capital F drops trailing zeros, and with nothing left the point before it goes as well.
    // Small f would print "07.000".
    EXPECT_EQ(DateTime(2024, 5, 1, 0, 0, 7).ToString("ss.FFF"), "07");
    // The round-trip pattern ends in the zone of the kind: Z for UTC and the offset for local.
    // `SpecifyKind` only relabels, so the clock time stays 13:04:05.
    EXPECT_EQ(DateTime::SpecifyKind(value, DateTimeKind::Utc).ToString("o"), "2024-05-01T13:04:05.0670000Z");
    EXPECT_EQ(DateTime::SpecifyKind(value, DateTimeKind::Local).ToString("o"), "2024-05-01T13:04:05.0670000+08:00");
    // An unspecified kind has no zone of its own, and "zz" then uses the local offset.
    EXPECT_EQ(value.ToString("zz"), "+08");
    EXPECT_THROW(value.ToString("Q"), Engine::FormatException);
    // Seven digits reach a single tick, so an eighth f is refused, as is an unknown single letter.
    EXPECT_THROW(value.ToString("ffffffff"), Engine::FormatException);
}

struct ParseCase {
    std::string text;
    std::optional<std::string> expected;  // Describe() of the result
};

// Text with a zone is converted to local time: 10:00+02:00 is 08:00 UTC and so 16:00 here. Text
// without one keeps its clock time and stays unspecified. A year written first is followed by
// month and day; otherwise "5/1/2024" is read month first. A time alone takes its date from the
// clock. Nine fraction digits round to seven, so .123456789 becomes .1234568. A weekday that
// contradicts the date refuses the text.
TEST_F(DateTimeTest, TryParseReadsTheLauncherForms) {
    const std::vector<ParseCase> cases = {
        {"2024-05-01 10:00:00", "2024-05-01 10:00:00.0000000 Unspecified"},
        {"2024/5/1 10:00", "2024-05-01 10:00:00.0000000 Unspecified"},
        {"2024/5/1 6:7:8", "2024-05-01 06:07:08.0000000 Unspecified"},
        {"2024-05-01", "2024-05-01 00:00:00.0000000 Unspecified"},
        {"  2024-05-01 10:00:00  ", "2024-05-01 10:00:00.0000000 Unspecified"},
        {"2024-05-01T10:00:00", "2024-05-01 10:00:00.0000000 Unspecified"},
        {"2024-05-01T10:00:00.5", "2024-05-01 10:00:00.5000000 Unspecified"},
        {"2024-05-01T10:00:00.123456789", "2024-05-01 10:00:00.1234568 Unspecified"},
        {"2024-05-01T10:00:00Z", "2024-05-01 18:00:00.0000000 Local"},
        {"2024-05-01T10:00:00+02:00", "2024-05-01 16:00:00.0000000 Local"},
        {"2024-05-01T10:00:00-0130", "2024-05-01 19:30:00.0000000 Local"},
        {"2024-05-01 10:00 GMT", "2024-05-01 18:00:00.0000000 Local"},
        {"5/1/2024", "2024-05-01 00:00:00.0000000 Unspecified"},
        {"05/01/24 13:00", "2024-05-01 13:00:00.0000000 Unspecified"},
        {"1 May 2024", "2024-05-01 00:00:00.0000000 Unspecified"},
        {"May 1, 2024 10:00", "2024-05-01 10:00:00.0000000 Unspecified"},
        {"Wednesday, 1 May 2024", "2024-05-01 00:00:00.0000000 Unspecified"},
        {"2024-05-01 1:00 PM", "2024-05-01 13:00:00.0000000 Unspecified"},
        {"2024-05-01 12:15 am", "2024-05-01 00:15:00.0000000 Unspecified"},
        {"10:30", "2026-01-01 10:30:00.0000000 Unspecified"},
        {"Wed, 01 May 2024 10:00:00 GMT", "2024-05-01 18:00:00.0000000 Local"},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-05-01 25:00", std::nullopt},
        {"2024-05-01 10:60", std::nullopt},
        {"2024-05", std::nullopt},
        {"2024/3", std::nullopt},
        {"2024-05-01T", std::nullopt},
        {"2024-05-01 10:00:00 XYZ", std::nullopt},
        {"2024-05-01 13:00 PM", std::nullopt},
        {"Tue, 1 May 2024", std::nullopt},  // 1 May 2024 was a Wednesday
        {"2024-05-01 10:00:00+15:00", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        const std::optional<DateTime> parsed = DateTime::TryParse(c.text);
        // Turns the result into text so that one comparison covers date, time and kind, and a
        // refused text stays an empty optional.
        const std::optional<std::string> actual = parsed ? std::optional<std::string>(Describe(*parsed)) : std::nullopt;
        EXPECT_EQ(actual, c.expected) << "text: \"" << c.text << "\"";
    }
}

TEST_F(DateTimeTest, TryParseStylesDecideTheZoneOfPlainTexts) {
    const std::string plain = "2024-05-01 10:00:00";
    // The assume styles say which zone a plain text was written in, and the result is local unless
    // adjustment is asked for. 10:00 read as UTC is thus 18:00 here, and 10:00 read as local
    // adjusts to 02:00 UTC.
    EXPECT_EQ(Describe(*DateTime::TryParse(plain, DateTimeStyles::AssumeUniversal)), "2024-05-01 18:00:00.0000000 Local");
    EXPECT_EQ(Describe(*DateTime::TryParse(plain, DateTimeStyles::AssumeUniversal | DateTimeStyles::AdjustToUniversal)),
              "2024-05-01 10:00:00.0000000 Utc");
    EXPECT_EQ(Describe(*DateTime::TryParse(plain, DateTimeStyles::AssumeLocal)), "2024-05-01 10:00:00.0000000 Local");
    EXPECT_EQ(Describe(*DateTime::TryParse(plain, DateTimeStyles::AssumeLocal | DateTimeStyles::AdjustToUniversal)),
              "2024-05-01 02:00:00.0000000 Utc");
    // Adjustment alone has no zone to convert from, so neither the time nor the unspecified kind
    // changes.
    EXPECT_EQ(Describe(*DateTime::TryParse(plain, DateTimeStyles::AdjustToUniversal)),
              "2024-05-01 10:00:00.0000000 Unspecified");
    // Here the Z supplies the zone, and adjustment keeps the value in UTC where the default would
    // give 18:00 local.
    EXPECT_EQ(Describe(*DateTime::TryParse("2024-05-01T10:00:00Z", DateTimeStyles::AdjustToUniversal)),
              "2024-05-01 10:00:00.0000000 Utc");
}

}  // namespace
