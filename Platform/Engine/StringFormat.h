#pragma once

// The engine's one composite formatter: format strings in the original platform's style,
// "{index[,alignment][:format]}", with "{{" and "}}" for literal braces.
//
//   Engine::Format("RetryHttpGet Fail {0}", url);
//   Engine::Format("{0}/{1:d}/ResVersion{2:d}.xml", base, 1005, 1005);
//   Engine::Format("{0,8:F2}|{1,-5}|", 3.14159, "ab");        // "    3.14|ab   |"
//
// Arguments (FormatArg): signed and unsigned integers, double and float, bool ("True"/"False"),
// texts (std::string, const char*, std::string_view; copied), std::optional<std::string> and
// nullptr (absent prints ""), DateTime and TimeSpan. Format specifiers apply to numbers and
// dates; texts, bools and absent values ignore them.
//
// Numbers, as the original platform (its current runtime generation) writes them:
//   - standard formats, letter plus optional precision (up to 1000): D (integers; zero padded),
//     X/x (integers; two's complement of the argument's width for negatives), F, N (group
//     separators), E/e (exponent of at least 3 digits), G/g, P (times 100, the culture's percent
//     pattern), R (floating point only); C is not supported. Floating-point values are rounded
//     correctly from their exact binary value, ties to even.
//   - custom formats: 0 # . , (grouping, or scaling by 1000 before the point) % ‰ E0 E+0 e-0,
//     ';' sections (positive;negative;zero), quoted literals and "\" escapes. As on the
//     original platform, a double is first cut to 15 significant digits (a float to 7) and then
//     rounded half away from zero to the format, so 0.125 with "0.00" gives "0.13".
//   - default (no format): integers in full; doubles and floats in the shortest text that reads
//     back to the same value, in exponent form when the decimal exponent is 15 or more (7 for a
//     float, or beyond the digit count when it is longer) or below -4:
//     0.1 -> "0.1", 1e15 -> "1E+15", 123456789012 -> "123456789012", 1e-5 -> "1E-05".
//   - negative zero and negative values that round to zero keep their sign ("-0", "-0.00"),
//     as the original platform does since it follows IEEE 754; integers never show "-0".
//   - NaN and infinities print the culture's symbols ("NaN", "Infinity", "-Infinity").
//   - decimal and group separators come from the culture (the current one unless given).
// Dates format with the invariant culture (DateTime::ToString).
//
// Errors: a malformed format string (unclosed or stray brace, missing or non-numeric index,
// bad alignment, a "{" inside a format item), an index without an argument, or a specifier
// the value's type does not support throws FormatException naming the problem.
//
// Padding counts UTF-16 code units, as the original platform's string lengths do.
// Pure functions over their arguments and the current culture; safe from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/FormatException.h"
#include "Platform/Engine/TimeSpan.h"

namespace Engine {

class FormatArg {
public:
    using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, float, std::string, DateTime, TimeSpan>;

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool value) : value_(value) {}
    FormatArg(char value) : value_(std::string(1, value)) {}
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                 !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                 !std::is_same_v<T, char32_t>)
    FormatArg(T value) : bits_(static_cast<int>(sizeof(T) * 8)) {
        if constexpr (std::is_signed_v<T>) {
            value_ = static_cast<int64_t>(value);
        } else {
            value_ = static_cast<uint64_t>(value);
        }
    }
    FormatArg(double value) : value_(value) {}
    FormatArg(float value) : value_(value) {}
    FormatArg(const char* value) {
        if (value != nullptr) value_ = std::string(value);
    }
    FormatArg(std::string_view value) : value_(std::string(value)) {}
    FormatArg(const std::string& value) : value_(value) {}
    FormatArg(std::string&& value) : value_(std::move(value)) {}
    FormatArg(const std::optional<std::string>& value) {
        if (value) value_ = *value;
    }
    FormatArg(const DateTime& value) : value_(value) {}
    FormatArg(const TimeSpan& value) : value_(value) {}

    const Value& value() const { return value_; }
    // Width in bits of an integer argument (8 to 64); hexadecimal output of negatives uses it.
    int bits() const { return bits_; }

private:
    Value value_;
    int bits_ = 64;
};

class StringFormat {
public:
    // Composite formatting with the current culture.
    static std::string Format(std::string_view format, std::span<const FormatArg> args);
    static std::string Format(const CultureInfo& culture, std::string_view format, std::span<const FormatArg> args);

    // One value with one format specifier, as the value's own ToString(format) on the original
    // platform: ToString(0.004f * 100, "#.#") is ".4", ToString(7, "00") is "07".
    static std::string ToString(const FormatArg& value, std::string_view format = {},
                                const CultureInfo& culture = CultureInfo::CurrentCulture());
};

// Engine::Format("{0} of {1}", done, total)
template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return StringFormat::Format(format, std::span<const FormatArg>(list.data(), list.size()));
}

}  // namespace Engine
