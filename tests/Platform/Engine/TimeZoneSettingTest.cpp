/*
 * Checks UTC offsets and daylight flags for named zones, from instants and from wall-clock times,
 * on both sides of a clock change. The chosen zone is process-wide state: a test selects it first,
 * the lookups then use it, and TearDown restores the default. Zones come from the machine's
 * zoneinfo data, so a test is skipped where that is absent. Choosing a zone must not touch the TZ
 * environment variable, which other code in the process may read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/TimeZoneSetting.h"

namespace {

using Engine::TimeZoneSetting;

class TimeZoneSettingTest : public ::testing::Test {
protected:
    void TearDown() override { TimeZoneSetting::ResetForTests(); }

    static std::optional<std::string> TzVariable() {
        const char* tz = std::getenv("TZ");
        // Copied, because a later change to the environment may invalidate the pointer. An unset
        // variable stays distinct from an empty one.
        return tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
    }
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would not
// leave the test. In a loop it ends the whole test at the first zone that is absent.
#define USE_ZONE_OR_SKIP(name)                                                                      \
    do {                                                                                            \
        if (!TimeZoneSetting::UseZoneName(name)) GTEST_SKIP() << "no zoneinfo data for " << (name); \
    } while (0)

TEST_F(TimeZoneSettingTest, NamedZonesLeaveTheTzVariableAlone) {
    const std::optional<std::string> before = TzVariable();
    USE_ZONE_OR_SKIP("Europe/Berlin");
    EXPECT_EQ(TimeZoneSetting::UtcOffsetSeconds(1774746000), 7200);
    EXPECT_EQ(TzVariable(), before) << "after choosing a zone";
    ASSERT_TRUE(TimeZoneSetting::UseZoneName("Asia/Shanghai"));
    // This lookup takes local seconds, so both directions are covered by the check on TZ.
    EXPECT_EQ(TimeZoneSetting::UtcOffsetSecondsForLocal(1774746000), 8 * 3600);
    EXPECT_EQ(TzVariable(), before) << "after a second zone";
    TimeZoneSetting::UseFixedOffset(60);
    TimeZoneSetting::ResetForTests();
    // The result depends on the machine and is ignored; the call is here for its possible effect
    // on TZ.
    TimeZoneSetting::UtcOffsetSeconds(1774746000);
    EXPECT_EQ(TzVariable(), before) << "after going back to the machine's zone";
}

struct InstantCase {
    const char* zone;
    // Unix seconds in UTC; the offset below is in seconds east of it, so New York's are negative.
    int64_t utcSeconds;
    int offsetSeconds;
    bool daylight;
};

// Each transition is checked on its last second before and its first second after. The years
// past 2037 are beyond the transitions the zone files list; 2044 and 2048 are leap years.
TEST_F(TimeZoneSettingTest, OffsetsChangeOnTheSecondOfATransition) {
    // Berlin goes from 3600 to 7200 between 1774745999 and 1774746000, so an error of one second
    // fails a row. The Sydney rows have daylight time in January and none in July.
    const std::vector<InstantCase> cases = {
        {"Europe/Berlin", 1774745999, 3600, false},     // 2026-03-29 00:59:59Z
        {"Europe/Berlin", 1774746000, 7200, true},      // clocks go forward
        {"Europe/Berlin", 1792889999, 7200, true},      // 2026-10-25 00:59:59Z
        {"Europe/Berlin", 1792890000, 3600, false},     // clocks go back
        {"Australia/Sydney", 1775318399, 39600, true},  // 2026-04-04 15:59:59Z, southern summer
        {"Australia/Sydney", 1775318400, 36000, false},
        {"Asia/Kolkata", 1774746000, 19800, false},  // a half-hour offset, no daylight time
        {"Europe/Berlin", 2342653199, 3600, false},  // 2044-03-27 00:59:59Z
        {"Europe/Berlin", 2342653200, 7200, true},
        {"Europe/Berlin", 2361401999, 7200, true},  // 2044-10-30 00:59:59Z
        {"Europe/Berlin", 2361402000, 3600, false},
        {"America/New_York", 2467263599, -18000, false},  // 2048-03-08 06:59:59Z
        {"America/New_York", 2467263600, -14400, true},
        {"Australia/Sydney", 2210198400, 39600, true},   // 2040-01-15
        {"Australia/Sydney", 2225923200, 36000, false},  // 2040-07-15
        {"Asia/Shanghai", 2540246400, 28800, false},     // 2050-07-01
    };
    for (const InstantCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " at " << c.utcSeconds);
        USE_ZONE_OR_SKIP(c.zone);
        EXPECT_EQ(TimeZoneSetting::UtcOffsetSeconds(c.utcSeconds), c.offsetSeconds);
        EXPECT_EQ(TimeZoneSetting::IsDaylightSavingTime(c.utcSeconds), c.daylight);
    }
}

// Wall-clock times around Berlin's 2026 changes, as Unix seconds of the wall clock: the hour
// skipped in spring and the hour seen twice in autumn both read with the standard offset.
TEST_F(TimeZoneSettingTest, WallClockTimesAroundAChangeTakeTheirOffset) {
    USE_ZONE_OR_SKIP("Europe/Berlin");
    const struct {
        const char* wallClock;
        // The wall clock read as if it were UTC. Subtracting the offset gives the instant:
        // 1774753200 - 7200 = 1774746000, the second of the spring change.
        int64_t localSeconds;
        int offsetSeconds;
    } cases[] = {
        {"2026-03-29 01:59:59", 1774749599, 3600},      {"2026-03-29 02:30 (skipped)", 1774751400, 3600},
        {"2026-03-29 03:00", 1774753200, 7200},         {"2026-10-25 01:59:59", 1792893599, 7200},
        {"2026-10-25 02:30 (twice)", 1792895400, 3600}, {"2026-10-25 03:00", 1792897200, 3600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeZoneSetting::UtcOffsetSecondsForLocal(c.localSeconds), c.offsetSeconds) << c.wallClock;
    }
}

TEST_F(TimeZoneSettingTest, InstantsBeyondTheCalendarReadAtItsEnds) {
    USE_ZONE_OR_SKIP("Asia/Shanghai");
    EXPECT_EQ(TimeZoneSetting::UtcOffsetSeconds(INT64_MAX), 28800);
    // The second argument is the start of year 1. The two results are compared with each other
    // because the offset that early depends on the zone data.
    EXPECT_EQ(TimeZoneSetting::UtcOffsetSeconds(INT64_MIN), TimeZoneSetting::UtcOffsetSeconds(-62135596800));
    EXPECT_FALSE(TimeZoneSetting::IsDaylightSavingTime(INT64_MAX));
}

}  // namespace
