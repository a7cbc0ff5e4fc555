#pragma once

// A date and time of day: 100-nanosecond ticks since 0001-01-01 00:00:00 of the proleptic
// Gregorian calendar (up to 9999-12-31 23:59:59.9999999), with a kind that says whether the
// value is UTC, local (per TimeZoneSetting) or unspecified (no zone attached, as every parsed
// configuration date is).
//
// Rules worth knowing, all as on the original platform:
//   - Comparisons and differences use the ticks only; the kind is ignored.
//   - ToUniversalTime treats an Unspecified value as local; ToLocalTime treats it as UTC. A local
//     time skipped or repeated by a daylight-saving change converts with the standard offset.
//     Conversions that leave the range clamp to MinValue/MaxValue.
//   - Constructors and Add* throw std::out_of_range when the result is not representable; use
//     TryCreate to test a combination of numbers without an exception.
//   - Add* with a fractional value keeps whole ticks and drops the rest of the fraction.
//   - Now and UtcNow read Engine::Time::WallClockUnixSeconds, so the virtual clock of tests
//     pins them.
//   - ToString and TryParse use the invariant culture's calendar texts and patterns.
//
//   Engine::DateTime end(2024, 5, 1, 10, 0, 0);                 // Unspecified
//   Engine::TimeSpan left = end - Engine::DateTime::Now();
//   std::string text = end.ToString("yyyy-MM-dd HH:mm:ss");     // "2024-05-01 10:00:00"
//
// A value type, safe to copy between threads; Now/ToLocalTime consult the (locked) time-zone
// setting.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Engine/TimeSpan.h"

namespace Engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// How TryParse treats the zone of a text, a subset of the original platform's flags.
enum class DateTimeStyles : unsigned {
    None = 0,
    // The result is converted to UTC (Kind Utc) when the text, or an Assume* flag, fixes its
    // zone; without a zone it stays Unspecified.
    AdjustToUniversal = 0x10,
    // A text without a zone is local time.
    AssumeLocal = 0x20,
    // A text without a zone is UTC.
    AssumeUniversal = 0x40,
};

constexpr DateTimeStyles operator|(DateTimeStyles a, DateTimeStyles b) {
    return static_cast<DateTimeStyles>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasStyle(DateTimeStyles styles, DateTimeStyles flag) {
    return (static_cast<unsigned>(styles) & static_cast<unsigned>(flag)) != 0;
}

class DateTime {
public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

    // MinValue, 0001-01-01 00:00:00, Unspecified.
    constexpr DateTime() = default;
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
        : DateTime(year, month, day, hour, minute, second, 0, kind) {}

    // The value, or nullopt when the numbers do not form a date and time (year 1..9999, month
    // 1..12, a day the month has, hour 0..23, minute and second 0..59, millisecond 0..999).
    static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    // 1970-01-01 00:00:00 UTC.
    static DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }

    // UTC values from Unix time. The double form rounds to the nearest tick.
    static DateTime FromUnixTimeSeconds(int64_t seconds);
    static DateTime FromUnixTimeMilliseconds(int64_t milliseconds);
    static DateTime FromUnixSeconds(double seconds);

    static DateTime UtcNow();
    static DateTime Now();
    // Today's local date at midnight.
    static DateTime Today();

    static bool IsLeapYear(int year);
    // Throws std::out_of_range for a month outside 1..12.
    static int DaysInMonth(int year, int month);
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.ticks_, kind); }

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    Engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    // Midnight of the same day, same kind.
    DateTime Date() const;
    TimeSpan TimeOfDay() const;

    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;
    // Seconds and milliseconds since the Unix epoch of this instant (an Unspecified value counts
    // as local), rounded toward negative infinity.
    int64_t ToUnixTimeSeconds() const;
    int64_t ToUnixTimeMilliseconds() const;

    DateTime Add(TimeSpan value) const;
    DateTime AddTicks(int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is kept, or clamped to the last day of the target month (Jan 31 + 1 month = Feb 29
    // in a leap year).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    DateTime operator+(TimeSpan value) const { return Add(value); }
    DateTime operator-(TimeSpan value) const { return Add(-value); }
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
    DateTime& operator+=(TimeSpan value) { return *this = Add(value); }
    DateTime& operator-=(TimeSpan value) { return *this = Add(-value); }

    constexpr bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    constexpr std::strong_ordering operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

    // "MM/dd/yyyy HH:mm:ss", the invariant culture's general pattern.
    std::string ToString() const;
    // A standard pattern letter ("d", "D", "f", "F", "g", "G", "M", "O", "R", "s", "t", "T", "u",
    // "U", "Y") or a custom pattern of yyyy/yy/y, MMMM/MMM/MM/M, dddd/ddd/dd/d, HH/H, hh/h, mm/m,
    // ss/s, f.../F... (up to 7), tt/t, K, z/zz/zzz, ':' and '/', quoted literals ('...' or "..."),
    // "\" escapes and "%" to use one specifier alone. Other characters are copied. Throws
    // FormatException for an unknown standard letter or more than seven fraction digits.
    std::string ToString(std::string_view format) const;

    // Reads the date forms of the invariant culture: "2024-05-01", "2024/5/1", "5/1/2024"
    // (month first), "1 May 2024", "May 1, 2024", with an optional leading day name (checked
    // against the date); a time "10:00", "10:00:00", "10:00:00.1234567" with optional "AM"/"PM",
    // after a blank or "T"; a zone "Z", "GMT" or an offset "+08:00", "+0800", "+08"; a time alone
    // (today's local date); and the HTTP date forms. White space around is allowed. A text with
    // a zone gives local time (Kind Local) unless AdjustToUniversal asks for UTC; a text without
    // gives Unspecified unless an Assume* style says otherwise.
    static std::optional<DateTime> TryParse(std::string_view text, DateTimeStyles styles = DateTimeStyles::None);

private:
    static int64_t CheckedTicks(int64_t ticks);
    DateTime AddScaled(double value, int64_t ticksPerUnit) const;

    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Engine
