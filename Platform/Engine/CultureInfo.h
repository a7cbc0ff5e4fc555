#pragma once

// The culture setting: how numbers are written and read. The process has one current culture,
// the invariant culture unless something sets another; number printing in StringFormat and the
// parsers below use it when no culture is passed.
//
// The parsers mirror the original platform's standard parses with their default styles:
//   - TryParseInt32/Int64/UInt32/UInt64 ("integer" style): white space (U+0009..U+000D, U+0020)
//     before and after, one leading sign (the culture's "-" or "+"), ASCII digits; no group
//     separator, decimal separator or exponent. Out of range is a failure. "-0" is 0, also for
//     the unsigned forms.
//   - TryParseDouble/Single ("float" style plus group separators): as above, plus the culture's
//     decimal separator (once), its group separator anywhere among the integer digits after the
//     first digit (where the group separator is a no-break space, U+00A0 as in "ru-RU" or U+202F
//     as in "fr-FR", a plain space stands for it), and an exponent ("e" or "E", optional sign,
//     digits). At least one digit before
//     or after the separator. Values beyond the type's range give +/-Infinity and tiny values
//     give zero (not a failure). The texts "Infinity", "-Infinity", "+Infinity", "NaN", "+NaN"
//     and "-NaN" are accepted in any letter case, with the surrounding white space.
//   So under "de-DE" (decimal ",", group ".") "1.234,5" reads 1234.5 and "1.5" reads 15, and under
//   the invariant culture "1,000" reads 1000.
//
// Threading: the current culture is read from any thread (an atomic pointer to an immutable
// culture); set it on the main thread. CultureInfo objects are immutable.
//
//   Engine::CultureInfo::SetCurrentCulture("de-DE");
//   auto value = Engine::CultureInfo::TryParseSingle("1,5");   // 1.5f
//   Engine::CultureInfo::ResetForTests();                           // back to invariant

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Engine {

struct NumberFormatInfo {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    int groupSize = 3;
    std::string negativeSign = "-";
    std::string positiveSign = "+";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";
    std::string percentSymbol = "%";
    std::string perMilleSymbol = "\u2030";
    // Default decimals of the "N"/"F" and "P" formats.
    int numberDecimalDigits = 2;
    int percentDecimalDigits = 2;
    // Placement of the percent sign for "P": 0 "n %", 1 "n%", 2 "%n", 3 "% n" (positive);
    // 0 "-n %", 1 "-n%", 2 "-%n" (negative).
    int percentPositivePattern = 0;
    int percentNegativePattern = 0;
};

class CultureInfo {
public:
    CultureInfo(std::string name, NumberFormatInfo numberFormat)
        : name_(std::move(name)), numberFormat_(std::move(numberFormat)) {}

    // "" for the invariant culture, else a name such as "de-DE".
    const std::string& Name() const { return name_; }
    const NumberFormatInfo& NumberFormat() const { return numberFormat_; }

    static const CultureInfo& InvariantCulture();
    // A known culture by name (letter case ignored): "" (invariant), "en-US", "en-GB", "de-DE",
    // "fr-FR", "es-ES", "it-IT", "pt-BR", "ru-RU", "zh-CN", "zh-TW", "ja-JP", "ko-KR".
    // nullptr for any other name.
    static const CultureInfo* GetCulture(std::string_view name);

    static const CultureInfo& CurrentCulture();
    // Returns false and keeps the current culture when the name is unknown.
    static bool SetCurrentCulture(std::string_view name);
    // Back to the invariant culture.
    static void ResetForTests();

    static std::optional<int32_t> TryParseInt32(std::string_view text, const CultureInfo& culture = CurrentCulture());
    static std::optional<int64_t> TryParseInt64(std::string_view text, const CultureInfo& culture = CurrentCulture());
    static std::optional<uint32_t> TryParseUInt32(std::string_view text, const CultureInfo& culture = CurrentCulture());
    static std::optional<uint64_t> TryParseUInt64(std::string_view text, const CultureInfo& culture = CurrentCulture());
    static std::optional<double> TryParseDouble(std::string_view text, const CultureInfo& culture = CurrentCulture());
    static std::optional<float> TryParseSingle(std::string_view text, const CultureInfo& culture = CurrentCulture());

private:
    std::string name_;
    NumberFormatInfo numberFormat_;
};

}  // namespace Engine
