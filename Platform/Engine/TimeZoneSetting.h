#pragma once

// The device's local time zone, as a setting. DateTime's local conversions (Now, ToLocalTime,
// ToUniversalTime) ask it for UTC offsets, so the whole engine follows one choice:
//   - the machine's zone (the default, and after ResetForTests): the zone the TZ environment variable
//     names, or without one the system's zone, as they were when this class was first used;
//   - a fixed offset in minutes east of UTC (UseFixedOffset(480) is UTC+8, no daylight time);
//   - a zone name of the system's zoneinfo database ("Asia/Shanghai", "Europe/Berlin"), with
//     its daylight-saving rules.
// Tests pin one of the last two so that they never depend on the machine.
//
// Zone rules come from the date library's reader of /usr/share/zoneinfo, never from the C
// library's TZ handling: no environment variable is read after first use or ever written, so
// other threads' localtime calls are unaffected. A TZ value that names no zone of the database
// (a POSIX rule such as "CET-1CEST"), or a machine without one, counts as UTC. Past 2037, where
// the zone files stop listing transitions, a zone that still changes its clocks then keeps the
// dates of a recent year with the same calendar. Every query and change holds one mutex, so all
// calls are safe from any thread.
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
    // False (and the setting unchanged) when the name is not a zone of the system's zoneinfo
    // database. Names with "..", or absolute paths, are refused.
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
