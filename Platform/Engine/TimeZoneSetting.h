#pragma once

// The device's local time zone, as a setting. DateTime's local conversions (Now, ToLocalTime,
// ToUniversalTime) ask it for UTC offsets, so the whole engine follows one choice:
//   - the machine's zone (the default, and after ResetForTests): the TZ environment variable or the
//     system zone as they were when this class was first used;
//   - a fixed offset in minutes east of UTC (UseFixedOffset(480) is UTC+8, no daylight time);
//   - a zone name of the system's zoneinfo database ("Asia/Shanghai", "Europe/Berlin"), with
//     its daylight-saving rules.
// Tests pin one of the last two so that they never depend on the machine.
//
// Named zones are resolved through the C library (TZ, tzset, localtime_r): while a name is set,
// the process's TZ variable holds it, and ResetForTests puts the original value back. Every query and
// change holds one mutex, so queries are safe from any thread; change the setting on the main
// thread, before other threads that read TZ themselves are started.
//
//   Engine::TimeZoneSetting::UseZoneName("Europe/Berlin");
//   int offset = Engine::TimeZoneSetting::UtcOffsetSeconds(utcUnixSeconds);  // 3600 or 7200
//   Engine::TimeZoneSetting::ResetForTests();

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class TimeZoneSetting {
public:
    enum class Mode { Machine, FixedOffset, ZoneName };

    // |minutes| up to 14 hours; throws std::out_of_range beyond.
    static void UseFixedOffset(int minutesEastOfUtc);
    // False (and the setting unchanged) when the name is not a zone file of the system's
    // zoneinfo folder ($TZDIR or /usr/share/zoneinfo). Names with "..", or absolute paths, are
    // refused.
    static bool UseZoneName(std::string_view name);
    static void UseMachineZone();
    // Back to the machine's zone.
    static void ResetForTests();

    static Mode CurrentMode();
    // "UTC+08:00" for a fixed offset, the zone name, or "machine".
    static std::string Describe();

    // Local time = UTC + this offset, at the given instant.
    static int UtcOffsetSeconds(int64_t utcUnixSeconds);
    // Whether daylight-saving time is in force at the instant (always false for a fixed offset).
    static bool IsDaylightSavingTime(int64_t utcUnixSeconds);
    // The offset to subtract from a local wall-clock time (as Unix seconds of that wall clock)
    // to get UTC. A time in the hour skipped when clocks go forward, and a time that occurs
    // twice when they go back, both use the standard (non-daylight) offset.
    static int UtcOffsetSecondsForLocal(int64_t localUnixSeconds);
};

}  // namespace Engine
