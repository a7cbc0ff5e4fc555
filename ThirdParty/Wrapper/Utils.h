#pragma once

// Forgiving converters from text to typed values, for configuration values, version numbers,
// loading-bar values and the fields of Java replies. No getter raises and none logs (except the
// date parser's one line for an impossible date): every failure gives the type's zero value.
//
//   int version = Utils::GetInt(text);                 // 0 when absent or not a number
//   bool on = Utils::GetBool(fields, 0);               // false when index 0 is missing or "0"
//   Engine::DateTime start = Utils::GetDateTime("2024/3/5 6:7:8");
//
// Absent and empty: a single value is a std::optional<std::string_view> (std::nullopt is the
// absent string; std::string and literals convert), a collection a
// std::optional<std::span<const std::string>> (std::nullopt is the absent collection; a
// std::vector<std::string> converts). Collection forms use element `index` only when
// 0 <= index < size, else the default.
//
// Numbers use the engine's standard parses with the current culture (CultureInfo): integers
// accept white space around and one sign, nothing else; floats also the culture's decimal and
// group separators and an exponent. Out of range is a failure.
//
// Packed replies of the makers' Java utility interface (UnPackageParam): a two-character field
// count, then per field a four-character length and that many characters of text, with no
// separator or escape. Counts and lengths are unsigned decimals read with GetUInt (0 when they
// do not parse); every "character" is a UTF-16 code unit, as the Java side counts them, so a
// length that splits a surrogate pair leaves U+FFFD for each broken half. A short or malformed
// text yields fewer fields and never raises; characters after the last declared field are
// ignored.
//
//   Utils::UnPackageParam("02" "0001" "1" "0003" "abc");   // {"1", "abc"}
//   Utils::UnPackageParam("01" "0002" "😀");               // {"😀"}: two code units
//
// Stateless; the system calls it on the main thread (GetDeviceName needs the Java bridge).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/DateTime.h"

namespace ThirdParty::Extensions {

class Utils {
public:
    // The Java class and static fields GetDeviceName reads.
    static constexpr char kBuildClass[] = "android.os.Build";
    static constexpr char kManufacturerField[] = "MANUFACTURER";
    static constexpr char kModelField[] = "MODEL";

    Utils() = delete;

    using Text = std::optional<std::string_view>;
    using Texts = std::optional<std::span<const std::string>>;

    static uint32_t GetUInt(Text vaule);
    static int32_t GetInt(Text vaule);
    static int64_t GetLong(Text vaule);
    static float GetFloat(Text vaule);
    // False for an absent or empty text and for exactly "0"; true for anything else.
    static bool GetBool(Text vaule);

    static std::string GetString(Texts vaule, int32_t index);
    static int32_t GetInt(Texts vaule, int32_t index);
    static int64_t GetLong(Texts vaule, int32_t index);
    static float GetFloat(Texts vaule, int32_t index);
    static bool GetBool(Texts vaule, int32_t index);

    // "year/month/day hour:minute:second" as a wall-clock value without zone (Unspecified).
    // An absent or empty text gives the current local time silently; numbers that form no valid
    // date give the current local time after one EXCEPTION-level line "CallJava " + the reason.
    static Engine::DateTime GetDateTime(Text vaule);

    // Seconds since 1970-01-01 00:00:00 UTC, truncated toward zero, kept to the low 32 bits: dates
    // before 1970 are negative, and from 2038-01-19 03:14:08 UTC on the count wraps to negative.
    // An Unspecified date counts as local time.
    static int32_t GetTimeStamp(const Engine::DateTime& date);

    // The fields of a packed reply, in order; empty for an absent text or one shorter than two
    // characters.
    static std::vector<std::string> UnPackageParam(Text strParam);

    // "manufacturer model" from the Android build facts, trimmed; the engine's device model when
    // the Java side cannot answer.
    static std::string GetDeviceName();
};

}  // namespace ThirdParty::Extensions
