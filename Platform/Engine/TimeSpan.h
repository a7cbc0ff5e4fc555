#pragma once

// A signed time interval in 100-nanosecond ticks, the difference of two DateTime values.
// Components (Days, Hours, ...) are whole parts that carry the interval's sign; the Total*
// values are the whole interval in that unit as a double.
//
//   Engine::TimeSpan left = end - now;          // DateTime difference
//   if (left.TotalHours() >= 168.0) ...
//   Format("{0}:{1:00}", left.Minutes(), left.Seconds());
//
// Arithmetic that leaves the 64-bit tick range throws std::overflow_error, as does a From*
// factory given NaN or an out-of-range value. A value type, safe to copy between threads.

#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace Engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : ticks_(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : ticks_(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond +
                 milliseconds * TicksPerMillisecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // The fractional tick is dropped (truncation toward zero).
    static TimeSpan FromMilliseconds(double value) { return FromUnits(value, TicksPerMillisecond); }
    static TimeSpan FromSeconds(double value) { return FromUnits(value, TicksPerSecond); }
    static TimeSpan FromMinutes(double value) { return FromUnits(value, TicksPerMinute); }
    static TimeSpan FromHours(double value) { return FromUnits(value, TicksPerHour); }
    static TimeSpan FromDays(double value) { return FromUnits(value, TicksPerDay); }

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const { return static_cast<int>((ticks_ / TicksPerMillisecond) % 1000); }

    constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    TimeSpan Duration() const {
        if (ticks_ == std::numeric_limits<int64_t>::min()) throw std::overflow_error("TimeSpan duration overflows");
        return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
    }

    TimeSpan operator-() const {
        if (ticks_ == std::numeric_limits<int64_t>::min()) throw std::overflow_error("TimeSpan negation overflows");
        return TimeSpan(-ticks_);
    }
    TimeSpan operator+(TimeSpan other) const {
        int64_t sum = 0;
        if (__builtin_add_overflow(ticks_, other.ticks_, &sum)) throw std::overflow_error("TimeSpan sum overflows");
        return TimeSpan(sum);
    }
    TimeSpan operator-(TimeSpan other) const {
        int64_t difference = 0;
        if (__builtin_sub_overflow(ticks_, other.ticks_, &difference)) {
            throw std::overflow_error("TimeSpan difference overflows");
        }
        return TimeSpan(difference);
    }
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }

    constexpr bool operator==(const TimeSpan&) const = default;
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // The constant form "[-][d.]hh:mm:ss[.fffffff]", e.g. "1.02:03:04.5000000", "-00:00:01".
    std::string ToString() const {
        const bool negative = ticks_ < 0;
        // Work on the magnitude in unsigned arithmetic so that the minimum value prints too.
        const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(ticks_) : static_cast<uint64_t>(ticks_);
        const uint64_t days = magnitude / TicksPerDay;
        const uint64_t hours = magnitude / TicksPerHour % 24;
        const uint64_t minutes = magnitude / TicksPerMinute % 60;
        const uint64_t seconds = magnitude / TicksPerSecond % 60;
        const uint64_t fraction = magnitude % TicksPerSecond;
        std::string out = negative ? "-" : "";
        if (days > 0) out += std::to_string(days) + ".";
        out += TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
        if (fraction > 0) {
            std::string digits = std::to_string(fraction);
            out += "." + std::string(7 - digits.size(), '0') + digits;
        }
        return out;
    }

private:
    static TimeSpan FromUnits(double value, int64_t ticksPerUnit) {
        const double ticks = value * static_cast<double>(ticksPerUnit);
        // 2^63 is exactly representable; anything at or beyond it (or NaN) does not fit.
        if (!(ticks < 9223372036854775808.0 && ticks >= -9223372036854775808.0)) {
            throw std::overflow_error("TimeSpan value out of range");
        }
        return TimeSpan(static_cast<int64_t>(ticks));
    }
    static std::string TwoDigits(uint64_t value) {
        return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
    }

    int64_t ticks_ = 0;
};

}  // namespace Engine
