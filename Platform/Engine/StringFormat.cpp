/*
 * Turns typed arguments into text: `Format` walks a string with items such as {0,8:F2}, `ToString`
 * picks the formatter for the argument's type, and `AppendAligned` pads the result. Most number
 * formats first build a `Number`, so the layouts work on decimal digits and do no floating-point
 * arithmetic. The standard layouts cut digits without rounding, so the per-type functions must
 * round first. Those functions also write the number's sign, except that the percent and custom
 * layouts place it themselves. Malformed strings and unsupported specifiers raise
 * `FormatException`, and no partial text is returned.
 */
#include "Platform/Engine/StringFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "Platform/Engine/Utf8.h"

namespace Engine {

namespace {

// A precision of exactly 1000 is still accepted, while an index or alignment must stay below
// 1000000. Those two are checked after each digit, so the running int cannot overflow.
constexpr int kMaxPrecision = 1000;
constexpr int kMaxAlignment = 1000000;
constexpr int kMaxIndex = 1000000;

// A decimal number as a digit string: value = 0.d1d2d3... x 10^scale. `digits` has no leading
// zeros and no trailing zeros; an empty string is zero (scale 0).
struct Number {
    bool negative = false;
    std::string digits;
    int scale = 0;

    bool IsZero() const { return digits.empty(); }
    // A position outside the stored digits reads as '0'. That supplies the zeros `Normalize`
    // trimmed and those between the point and the first digit: 0.05 has digits "5" and scale -1,
    // so positions -1 and 0 give 0 and 5.
    char DigitAt(int index) const {
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(index)] : '0';
    }
    // Dropping a leading zero moves the point and lowers the scale, while dropping a trailing zero
    // leaves it alone: "00500" with scale 1 becomes "5" with scale -1. `IsZero` depends on this,
    // since it only tests for an empty string.
    void Normalize() {
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') ++lead;
        digits.erase(0, lead);
        scale -= static_cast<int>(lead);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (digits.empty()) scale = 0;
    }
};

Number FromUnsigned(uint64_t magnitude, bool negative) {
    Number number;
    number.negative = negative;
    number.digits = std::to_string(magnitude);
    // The scale is the digit count before trimming, so 1200 ends as "12" with scale 4.
    number.scale = static_cast<int>(number.digits.size());
    number.Normalize();
    return number;
}

// Reads fmt/to_chars output such as "123.4500", "1.25e-03" or "7e+20" (no sign).
Number FromDecimalText(std::string_view text, bool negative) {
    Number number;
    number.negative = negative;
    int pointPosition = -1;
    size_t pos = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            number.digits.push_back(c);
        } else if (c == '.') {
            pointPosition = static_cast<int>(number.digits.size());
        } else {
            break;
        }
    }
    int exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negativeExponent = text[pos++] == '-';
        // Every character after the exponent's sign is taken as a digit, so the text must end with
        // the exponent.
        for (; pos < text.size(); ++pos) exponent = exponent * 10 + (text[pos] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    // Without a point, all digits count as integer digits. In "1.25e-03" the point follows one
    // digit and the exponent is -3, so the scale is -2 and the value is 0.125 x 10^-2.
    number.scale = (pointPosition < 0 ? static_cast<int>(number.digits.size()) : pointPosition) + exponent;
    number.Normalize();
    return number;
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void RoundHalfUp(Number& number, int keep) {
    if (keep >= static_cast<int>(number.digits.size())) return;
    // The first digit lies at least one place below the one that decides the rounding, so the
    // result is zero: 0.04 at no decimals has scale -1 and would keep -1 digits.
    if (keep < 0) {
        number.digits.clear();
        number.scale = 0;
        return;
    }
    // With `keep` at 0 the first digit alone decides. 0.6 at no decimals loses its only digit, and
    // the carry below turns it into 1 by raising the scale from 0 to 1.
    const bool up = number.digits[static_cast<size_t>(keep)] >= '5';
    number.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && number.digits[static_cast<size_t>(i)] == '9') {
            number.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++number.digits[static_cast<size_t>(i)];
        } else {
            // Either all kept digits were nines or none were kept. 999 cut to two digits becomes
            // "00", then "100" with scale 4, which is 1000.
            number.digits.insert(number.digits.begin(), '1');
            ++number.scale;
        }
    }
    const int scale = number.scale;
    number.Normalize();
    if (!number.digits.empty()) number.scale = scale;
}

// ---- Standard format layouts ----------------------------------------------------------------

void AppendGrouped(std::string& out, std::string_view integerDigits, bool grouping, const NumberFormatInfo& nf) {
    const size_t count = integerDigits.size();
    for (size_t i = 0; i < count; ++i) {
        out += integerDigits[i];
        // Counting the digits still to come forms the groups from the right: with a group size of
        // 3, "1234567" gets separators where 6 and 3 digits remain.
        const size_t remaining = count - 1 - i;
        if (grouping && nf.groupSize > 0 && remaining > 0 && remaining % static_cast<size_t>(nf.groupSize) == 0) {
            out += nf.groupSeparator;
        }
    }
}

// A value below one still shows a single 0, and trimmed zeros come back through `DigitAt`: "12"
// with scale 4 gives 1200.
std::string IntegerDigits(const Number& number) {
    if (number.scale <= 0) return "0";
    std::string digits;
    for (int i = 0; i < number.scale; ++i) digits += number.DigitAt(i);
    return digits;
}

// Cuts the fraction at `decimals`, so a value with more decimals must be rounded by the caller.
// The fraction starts at position `scale`, and a negative scale yields the zeros after the point.
void AppendFixed(std::string& out, const Number& number, int decimals, bool grouping, const NumberFormatInfo& nf) {
    AppendGrouped(out, IntegerDigits(number), grouping, nf);
    if (decimals > 0) {
        out += nf.decimalSeparator;
        for (int j = 0; j < decimals; ++j) out += number.DigitAt(number.scale + j);
    }
}

// `minDigits` is a minimum: with 2, an exponent of 5 prints as 05 and 123 stays whole. `plus`
// concerns only exponents of zero or more; a negative one always gets its sign.
void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool plus, const NumberFormatInfo& nf) {
    out += letter;
    if (exponent < 0) {
        out += nf.negativeSign;
    } else if (plus) {
        out += nf.positiveSign;
    }
    fmt::format_to(std::back_inserter(out), "{:0{}}", exponent < 0 ? -exponent : exponent, minDigits);
}

// `Number` has its point before the first digit and this layout has it after, so the exponent is
// one less than the scale: 1234 has scale 4 and ends in E+003. Zero has scale 0 and would
// otherwise show an exponent of -1.
void AppendScientific(std::string& out, const Number& number, int decimals, char letter, const NumberFormatInfo& nf) {
    out += number.DigitAt(0);
    if (decimals > 0) {
        out += nf.decimalSeparator;
        for (int j = 1; j <= decimals; ++j) out += number.DigitAt(j);
    }
    AppendExponent(out, number.IsZero() ? 0 : number.scale - 1, letter, 3, true, nf);
}

// The general layout: plain digits unless the exponent is beyond `maxDigits` or below -4.
void AppendGeneral(std::string& out, const Number& number, int maxDigits, char letter, const NumberFormatInfo& nf) {
    int position = number.scale;
    bool scientific = false;
    // The scale is one above the exponent, so 0.0001 with scale -3 stays plain while 0.00001 with
    // scale -4 becomes 1E-05.
    if (position > maxDigits || position < -3) {
        position = 1;
        scientific = true;
    }
    int index = 0;
    if (position > 0) {
        for (; index < position; ++index) out += number.DigitAt(index);
    } else {
        out += '0';
    }
    // Only stored digits are printed, so the fraction has no trailing zeros. For 0.05 the position
    // is -1, which puts one zero between the point and the 5.
    if (index < static_cast<int>(number.digits.size()) || position < 0) {
        out += nf.decimalSeparator;
        for (; position < 0; ++position) out += '0';
        for (; index < static_cast<int>(number.digits.size()); ++index) out += number.digits[static_cast<size_t>(index)];
    }
    if (scientific) AppendExponent(out, number.scale - 1, letter, 2, true, nf);
}

// Expects a number already multiplied by 100 and written without its sign, because the culture's
// pattern decides where the sign goes. Pattern values without a case of their own use number,
// space, symbol.
void AppendPercent(std::string& out, const Number& number, int decimals, const NumberFormatInfo& nf) {
    std::string body;
    AppendFixed(body, number, decimals, true, nf);
    const std::string& symbol = nf.percentSymbol;
    if (!number.negative) {
        switch (nf.percentPositivePattern) {
            case 1: out += body + symbol; return;
            case 2: out += symbol + body; return;
            case 3: out += symbol + " " + body; return;
            default: out += body + " " + symbol; return;
        }
    }
    switch (nf.percentNegativePattern) {
        case 1: out += nf.negativeSign + body + symbol; return;
        case 2: out += nf.negativeSign + symbol + body; return;
        default: out += nf.negativeSign + body + " " + symbol; return;
    }
}

// ---- Custom format ------------------------------------------------------------------------------

// Splits at ';' outside quotes and escapes.
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            // An unclosed quote takes in the rest of the format, later semicolons included.
            // `AnalyzeSection` and `FormatCustom` skip quotes and escapes by the same rule, and
            // the three must agree on which characters are literal.
            const size_t close = format.find(c, i + 1);
            i = close == std::string_view::npos ? format.size() : close;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is added even when empty, so there is at least one section. The views point
    // into `format` and must not outlive it.
    sections.push_back(format.substr(start));
    return sections;
}

// What one section asks for, collected before anything is written, because rounding and padding
// depend on totals known only at the section's end.
struct SectionLayout {
    int integerPlaceholders = 0;
    int fractionPlaceholders = 0;
    int minIntegerDigits = 0;   // from the first '0' before the point
    int minFractionDigits = 0;  // up to the last '0' after the point
    bool grouping = false;
    int scaleAdjust = 0;  // percent, per mille, scaling commas
    bool scientific = false;
};

// Length of an exponent token at `pos` ("E0", "e+00", "E-0"); 0 when the letter is a literal.
size_t ExponentTokenLength(std::string_view section, size_t pos) {
    size_t i = pos + 1;
    if (i < section.size() && (section[i] == '+' || section[i] == '-')) ++i;
    const size_t zerosStart = i;
    while (i < section.size() && section[i] == '0') ++i;
    // At least one zero is required, so the E in "0 EUR" stays text. The length covers letter,
    // sign and zeros: 4 for "E+00".
    return i > zerosStart ? i - pos : 0;
}

SectionLayout AnalyzeSection(std::string_view section) {
    SectionLayout layout;
    bool afterPoint = false;
    int firstZero = -1;
    int lastZeroAfterPoint = 0;
    int commaPosition = -1;
    int commaCount = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        switch (c) {
            case '0':
            case '#':
                if (afterPoint) {
                    ++layout.fractionPlaceholders;
                    if (c == '0') lastZeroAfterPoint = layout.fractionPlaceholders;
                } else {
                    if (c == '0' && firstZero < 0) firstZero = layout.integerPlaceholders;
                    ++layout.integerPlaceholders;
                }
                break;
            case '.':
                afterPoint = true;
                break;
            case ',':
                // Commas right after the last integer placeholder scale; others group.
                if (!afterPoint && layout.integerPlaceholders > 0) {
                    if (commaPosition >= 0 && commaPosition == layout.integerPlaceholders) {
                        ++commaCount;
                    } else {
                        if (commaPosition >= 0) layout.grouping = true;
                        commaPosition = layout.integerPlaceholders;
                        commaCount = 1;
                    }
                }
                break;
            case '%':
                // Shifts add up, so a section with two percent signs multiplies by 10000.
                layout.scaleAdjust += 2;
                break;
            case '\xE2':
                // U+2030 PER MILLE SIGN is E2 80 B0 in UTF-8.
                if (section.substr(i, 3) == "\u2030") {
                    layout.scaleAdjust += 3;
                    i += 2;
                }
                break;
            case 'E':
            case 'e':
                if (const size_t length = ExponentTokenLength(section, i); length > 0) {
                    layout.scientific = true;
                    i += length - 1;
                }
                break;
            case '\\':
                ++i;
                break;
            case '\'':
            case '"': {
                const size_t close = section.find(c, i + 1);
                i = close == std::string_view::npos ? section.size() : close;
                break;
            }
            default:
                break;
        }
    }
    // Only now is it known whether an integer placeholder followed the last run of commas. In
    // "0,," none did, so the value is divided by a million. In "#,##0," the first comma groups and
    // the last divides by 1000, so 1234567 prints as 1,235.
    if (commaPosition >= 0) {
        if (commaPosition == layout.integerPlaceholders) {
            layout.scaleAdjust -= 3 * commaCount;
        } else {
            layout.grouping = true;
        }
    }
    // The first 0 makes every later integer placeholder required, and the last 0 every earlier
    // fraction placeholder: "#00" needs two integer digits and "0.#0" two fraction digits.
    layout.minIntegerDigits = firstZero < 0 ? 0 : layout.integerPlaceholders - firstZero;
    layout.minFractionDigits = lastZeroAfterPoint;
    return layout;
}

// Chooses a section, scales and rounds the number for it, then walks the section again and
// replaces its placeholders with digits. The number is taken by value because the rounded result
// overwrites it.
std::string FormatCustom(Number number, bool keepNegativeZero, std::string_view format, const NumberFormatInfo& nf) {
    const std::vector<std::string_view> sections = SplitSections(format);
    const bool negative = number.negative;
    size_t sectionIndex = 0;
    // An empty section does not count, so with "0;" a negative number uses the first section and
    // gets a minus sign.
    if (negative && sections.size() >= 2 && !sections[1].empty()) sectionIndex = 1;
    if (number.IsZero() && sections.size() >= 3 && !sections[2].empty()) sectionIndex = 2;

    SectionLayout layout;
    int exponent = 0;
    for (;;) {
        layout = AnalyzeSection(sections[sectionIndex]);
        // Each pass works on a copy, so the zero section, when it takes over, starts from the
        // unrounded value. That happens at most once, since the index is then 2.
        Number rounded = number;
        if (!rounded.IsZero()) rounded.scale += layout.scaleAdjust;
        exponent = 0;
        if (layout.scientific && !rounded.IsZero()) {
            // Moves the point so that the integer placeholders hold the leading digits. 1234 with
            // "0.00E+0" gets exponent 3 and scale 1, and rounding to three digits gives 1.23E+3.
            exponent = rounded.scale - layout.integerPlaceholders;
            rounded.scale = layout.integerPlaceholders;
        }
        // The scale is the number of digits before the point, so the sum counts every digit the
        // section can show: 12.345 with "0.00" keeps 2 + 2 digits and becomes 12.35.
        RoundHalfUp(rounded, rounded.scale + layout.fractionPlaceholders);
        if (layout.scientific && !rounded.IsZero() && rounded.scale > layout.integerPlaceholders) {
            // Rounding carried into a new digit (9.99 -> 10.0): shift it into the exponent.
            exponent += rounded.scale - layout.integerPlaceholders;
            rounded.scale = layout.integerPlaceholders;
        }
        // A value that rounds to zero takes the zero section when there is one.
        if (rounded.IsZero() && !number.IsZero() && sections.size() >= 3 && !sections[2].empty() &&
            sectionIndex != 2) {
            sectionIndex = 2;
            continue;
        }
        number = rounded;
        break;
    }
    const std::string_view section = sections[sectionIndex];

    std::string out;
    // A section chosen for negative numbers has to spell out its own sign, so the minus is added
    // only with the first section. An integer that rounds to zero loses it, so -400 with "0,"
    // prints 0, while the floating-point -0.2 with "0" prints -0.
    const bool showSign = sectionIndex == 0 && negative && (keepNegativeZero || !number.IsZero());
    if (showSign) out += nf.negativeSign;

    // The integer digits, at least the required count, padded with leading zeros.
    std::string integerDigits;
    // A scale of zero or less leaves the string empty, so zero formatted with "#" prints nothing.
    if (number.scale > 0) {
        for (int i = 0; i < number.scale; ++i) integerDigits += number.DigitAt(i);
    }
    if (static_cast<int>(integerDigits.size()) < layout.minIntegerDigits) {
        integerDigits.insert(0, static_cast<size_t>(layout.minIntegerDigits) - integerDigits.size(), '0');
    }
    const int integerCount = static_cast<int>(integerDigits.size());
    // Counts the stored digits after the point, up to the section's limit. Further # places print
    // nothing: 1.5 with "0.0##" shows one fraction digit.
    const int significantFraction =
        std::max(0, std::min(layout.fractionPlaceholders, static_cast<int>(number.digits.size()) - number.scale));
    const int fractionToShow = std::max(layout.minFractionDigits, significantFraction);

    auto emitInteger = [&](int position) {
        out += integerDigits[static_cast<size_t>(position)];
        const int remaining = integerCount - 1 - position;
        if (layout.grouping && nf.groupSize > 0 && remaining > 0 && remaining % nf.groupSize == 0) {
            out += nf.groupSeparator;
        }
    };

    bool afterPoint = false;
    int integerSeen = 0;
    int fractionSeen = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        switch (c) {
            case '0':
            case '#':
                if (!afterPoint) {
                    // The number of integer digits beyond the placeholders; the first placeholder
                    // prints that surplus ahead of its own digit. 1234 with "0-00" has offset 1
                    // and prints 12-34. When the offset is negative, the leading placeholders
                    // print nothing.
                    const int offset = integerCount - layout.integerPlaceholders;
                    if (integerSeen == 0) {
                        for (int p = 0; p < offset; ++p) emitInteger(p);
                    }
                    const int position = offset + integerSeen;
                    if (position >= 0) emitInteger(position);
                    ++integerSeen;
                } else {
                    if (fractionSeen < fractionToShow) out += number.DigitAt(number.scale + fractionSeen);
                    ++fractionSeen;
                }
                break;
            case '.':
                // The separator appears only if a fraction digit will follow, so 5 with "0.##"
                // prints 5 with no trailing point. Later points in the section are dropped.
                if (!afterPoint && fractionToShow > 0) out += nf.decimalSeparator;
                afterPoint = true;
                break;
            case ',':
                break;
            case '%':
                out += nf.percentSymbol;
                break;
            case 'E':
            case 'e': {
                const size_t length = ExponentTokenLength(section, i);
                if (length == 0) {
                    out += c;
                    break;
                }
                const bool plus = section[i + 1] == '+';
                // What remains after the letter and an optional sign is the minimum number of
                // exponent digits.
                const size_t zeros = length - 1 - ((section[i + 1] == '+' || section[i + 1] == '-') ? 1 : 0);
                AppendExponent(out, exponent, c, static_cast<int>(zeros), plus, nf);
                i += length - 1;
                break;
            }
            case '\\':
                if (i + 1 < section.size()) out += section[++i];
                break;
            case '\'':
            case '"': {
                const size_t close = section.find(c, i + 1);
                const size_t end = close == std::string_view::npos ? section.size() : close;
                out += section.substr(i + 1, end - i - 1);
                i = end;
                break;
            }
            case '\xE2':
                if (section.substr(i, 3) == "\u2030") {
                    out += nf.perMilleSymbol;
                    i += 2;
                    break;
                }
                // Another character that starts with this byte is copied one byte at a time, its
                // remaining bytes through the default case.
                out += c;
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// ---- Per-type formatting ----------------------------------------------------------------------

struct StandardSpec {
    char letter = 0;
    int precision = -1;  // -1: the format's default
};

// A standard specifier is one letter and at most a few digits; anything else is custom.
std::optional<StandardSpec> ParseStandard(std::string_view format) {
    if (format.empty()) return StandardSpec{'G', -1};
    const char letter = format[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
    // This leaves at most nine precision digits, so the sum below fits an int. Longer text is
    // treated as custom even if it is a letter followed by digits.
    if (format.size() > 10) return std::nullopt;
    int precision = -1;
    if (format.size() > 1) {
        precision = 0;
        for (char c : format.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            precision = precision * 10 + (c - '0');
        }
        // Text such as "D1001" raises here and does not fall back to a custom format.
        if (precision > kMaxPrecision) {
            throw FormatException(fmt::format("precision of format \"{}\" is above {}", format, kMaxPrecision));
        }
    }
    return StandardSpec{letter, precision};
}

[[noreturn]] void ThrowUnsupported(std::string_view format, std::string_view type) {
    throw FormatException(fmt::format("format specifier \"{}\" is not valid for {}", format, type));
}

// Sign and magnitude arrive separately so that the full signed and unsigned 64-bit ranges fit.
// `bits` matters only for negative hexadecimal output.
std::string FormatInteger(bool negative, uint64_t magnitude, int bits, std::string_view format,
                          const NumberFormatInfo& nf) {
    const std::optional<StandardSpec> spec = ParseStandard(format);
    Number number = FromUnsigned(magnitude, negative);
    if (!spec) return FormatCustom(number, false, format, nf);

    const int precision = spec->precision;
    std::string out;
    switch (spec->letter) {
        case 'D':
        case 'd': {
            const std::string digits = std::to_string(magnitude);
            if (negative) out += nf.negativeSign;
            // The padding goes between sign and digits, and the sign is not counted: -5 with D3
            // prints -005.
            if (precision > static_cast<int>(digits.size())) out.append(static_cast<size_t>(precision) - digits.size(), '0');
            out += digits;
            return out;
        }
        case 'X':
        case 'x': {
            uint64_t raw = negative ? 0 - magnitude : magnitude;
            // Negative values show their two's complement pattern in the argument's own width: -1
            // with 8 bits gives FF, not sixteen Fs. At 64 bits the mask is skipped, because
            // shifting a 64-bit value by 64 is undefined.
            if (negative && bits < 64) raw &= (uint64_t{1} << bits) - 1;
            std::string digits = spec->letter == 'X' ? fmt::format("{:X}", raw) : fmt::format("{:x}", raw);
            if (precision > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return digits;
        }
        case 'G':
        case 'g': {
            if (precision > 0 && static_cast<int>(number.digits.size()) > precision) {
                RoundHalfUp(number, precision);
            }
            // Without a precision the limit is at least the scale, so an integer never turns
            // scientific. 12345 with G3 is rounded to "123" but keeps scale 5, which is above 3,
            // and prints as 1.23E+04.
            const int maxDigits = precision > 0 ? precision : std::max(number.scale, 1);
            if (negative) out += nf.negativeSign;
            AppendGeneral(out, number, maxDigits, spec->letter == 'G' ? 'E' : 'e', nf);
            return out;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n': {
            if (negative) out += nf.negativeSign;
            const int decimals = precision >= 0 ? precision : nf.numberDecimalDigits;
            AppendFixed(out, number, decimals, spec->letter == 'N' || spec->letter == 'n', nf);
            return out;
        }
        case 'E':
        case 'e': {
            const int decimals = precision >= 0 ? precision : 6;
            // The extra digit is the one before the point.
            RoundHalfUp(number, decimals + 1);
            if (negative) out += nf.negativeSign;
            AppendScientific(out, number, decimals, spec->letter, nf);
            return out;
        }
        case 'P':
        case 'p': {
            // Raising the scale by two multiplies by 100 exactly. Zero is left alone, because
            // without digits a scale of 2 would print as 00.
            if (!number.IsZero()) number.scale += 2;
            AppendPercent(out, number, precision >= 0 ? precision : nf.percentDecimalDigits, nf);
            return out;
        }
        default:
            ThrowUnsupported(format, "an integer");
    }
}

// Shortest digits that read back to the same value.
template <typename T>
Number ShortestDigits(T magnitude, bool negative) {
    char buffer[64];
    // Given no precision, `to_chars` writes the shortest text that identifies the value within
    // type T. 0.1f therefore yields the single digit 1, not the long tail of its widened double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    return FromDecimalText(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), negative);
}

// NaN and the infinities return their symbols before the specifier is parsed, so an unsupported
// one does not raise for them. The sign comes from the sign bit, which makes -0.0 negative, and
// the digits are then produced from the magnitude alone.
template <typename T>
std::string FormatFloating(T value, std::string_view format, const NumberFormatInfo& nf) {
    if (std::isnan(value)) return nf.nanSymbol;
    if (std::isinf(value)) return value > 0 ? nf.positiveInfinitySymbol : nf.negativeInfinitySymbol;

    constexpr bool isFloat = std::is_same_v<T, float>;
    const bool negative = std::signbit(value);
    const T magnitude = negative ? -value : value;
    const double exact = static_cast<double>(magnitude);  // a float widens exactly
    const std::optional<StandardSpec> spec = ParseStandard(format);
    if (!spec) {
        // Custom formats start from 15 significant digits (7 for a float), then round again.
        Number number = exact == 0 ? Number{negative, {}, 0}
                                   : FromDecimalText(fmt::format("{:.{}e}", exact, isFloat ? 6 : 14), negative);
        // Rounding twice can differ from the standard formats. The double 1.005 is stored slightly
        // below that value, so F2 gives 1.00, but its 15 digits read 1.00500000000000 and "0.00"
        // rounds them up to 1.01.
        return FormatCustom(number, true, format, nf);
    }

    const int precision = spec->precision;
    std::string out;
    if (negative) out += nf.negativeSign;
    switch (spec->letter) {
        case 'R':
        case 'r':
        case 'G':
        case 'g': {
            const char letter = spec->letter == 'g' ? 'e' : 'E';
            if (precision <= 0 || spec->letter == 'R' || spec->letter == 'r') {
                const Number number = ShortestDigits(magnitude, negative);
                // For a double, 1e14 has scale 15 and prints in full, while 1e15 has scale 16 and
                // becomes 1E+15. A value whose shortest form needs more digits raises the limit to
                // that count.
                const int maxDigits = std::max(static_cast<int>(number.digits.size()), isFloat ? 7 : 15);
                AppendGeneral(out, number, maxDigits, letter, nf);
            } else {
                const Number number = FromDecimalText(fmt::format("{:.{}e}", exact, precision - 1), negative);
                AppendGeneral(out, number, precision, letter, nf);
            }
            return out;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n': {
            const int decimals = precision >= 0 ? precision : nf.numberDecimalDigits;
            const Number number = FromDecimalText(fmt::format("{:.{}f}", exact, decimals), negative);
            AppendFixed(out, number, decimals, spec->letter == 'N' || spec->letter == 'n', nf);
            return out;
        }
        case 'E':
        case 'e': {
            const int decimals = precision >= 0 ? precision : 6;
            const Number number = FromDecimalText(fmt::format("{:.{}e}", exact, decimals), negative);
            AppendScientific(out, number, decimals, spec->letter, nf);
            return out;
        }
        case 'P':
        case 'p': {
            out.clear();  // the percent pattern places the sign itself
            const int decimals = precision >= 0 ? precision : nf.percentDecimalDigits;
            // Digits of the value to two more places are exactly those of 100 times it.
            Number number = FromDecimalText(fmt::format("{:.{}f}", exact, decimals + 2), negative);
            // 0.1234 with P1 is read as 0.123, and moving the point two places gives 12.3. Zero
            // must keep scale 0 to print a single 0.
            if (!number.IsZero()) number.scale += 2;
            AppendPercent(out, number, decimals, nf);
            return out;
        }
        default:
            ThrowUnsupported(format, isFloat ? "a float" : "a double");
    }
}

std::string FormatTimeSpan(const TimeSpan& value, std::string_view format) {
    if (format.empty() || format == "c" || format == "t" || format == "T") return value.ToString();
    ThrowUnsupported(format, "a time span");
}

// A positive alignment pads on the left and a negative one on the right; text that is already wide
// enough is never cut. Width is compared with `Utf16Length`, not with the byte count, so
// multi-byte characters do not use up padding byte by byte.
void AppendAligned(std::string& out, const std::string& text, int alignment) {
    const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    const size_t length = Utf8::Utf16Length(text);
    if (length >= width) {
        out += text;
    } else if (alignment > 0) {
        out.append(width - length, ' ');
        out += text;
    } else {
        out += text;
        out.append(width - length, ' ');
    }
}

[[noreturn]] void ThrowMalformed(std::string_view format, size_t position, std::string_view problem) {
    throw FormatException(fmt::format("format string \"{}\": {} at position {}", format, problem, position));
}

}  // namespace

// Booleans and strings ignore both specifier and culture, and an argument without a value gives
// empty text. Dates and time spans receive the specifier but not the culture; only numbers use
// both.
std::string StringFormat::ToString(const FormatArg& value, std::string_view format, const CultureInfo& culture) {
    const NumberFormatInfo& nf = culture.NumberFormat();
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                const bool negative = v < 0;
                // Negating in unsigned arithmetic also works for the smallest int64_t, whose
                // magnitude of 2^63 does not fit the signed type.
                const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                return FormatInteger(negative, magnitude, value.bits(), format, nf);
            } else if constexpr (std::is_same_v<T, uint64_t>) {
                return FormatInteger(false, v, value.bits(), format, nf);
            } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
                return FormatFloating(v, format, nf);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return v.ToString(format);
            } else {
                return FormatTimeSpan(v, format);
            }
        },
        value.value());
}

std::string StringFormat::Format(std::string_view format, std::span<const FormatArg> args) {
    return Format(CultureInfo::CurrentCulture(), format, args);
}

// Copies literal text byte by byte, which keeps UTF-8 intact because its multi-byte sequences
// contain no ASCII braces. Within an item, spaces are skipped after the index and around the
// alignment, but one before the index raises.
std::string StringFormat::Format(const CultureInfo& culture, std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t i = 0;
    const size_t n = format.size();
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            ThrowMalformed(format, i, "'}' without a matching '{' (write \"}}\" for a brace)");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }

        const size_t itemStart = i;
        ++i;
        // Index: decimal digits, nothing else.
        if (i >= n || format[i] < '0' || format[i] > '9') {
            ThrowMalformed(format, itemStart, i >= n ? "unclosed format item" : "format item without a numeric index");
        }
        int index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + (format[i] - '0');
            if (index >= kMaxIndex) ThrowMalformed(format, itemStart, "format item index too large");
            ++i;
        }
        while (i < n && format[i] == ' ') ++i;

        int alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            bool leftAlign = false;
            if (i < n && format[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (i >= n || format[i] < '0' || format[i] > '9') {
                ThrowMalformed(format, itemStart, "format item with a bad alignment");
            }
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                alignment = alignment * 10 + (format[i] - '0');
                if (alignment >= kMaxAlignment) ThrowMalformed(format, itemStart, "format item alignment too large");
                ++i;
            }
            if (leftAlign) alignment = -alignment;
            while (i < n && format[i] == ' ') ++i;
        }

        std::string_view specifier;
        if (i < n && format[i] == ':') {
            // The specifier is taken as written, spaces included, and ends at the first closing
            // brace, even a doubled or quoted one. In "{0:0}}}" the item ends at the first brace
            // and the remaining pair prints one brace.
            const size_t start = ++i;
            while (i < n && format[i] != '}') {
                if (format[i] == '{') ThrowMalformed(format, i, "'{' inside a format item");
                ++i;
            }
            specifier = format.substr(start, i - start);
        }
        if (i >= n) ThrowMalformed(format, itemStart, "unclosed format item");
        if (format[i] != '}') ThrowMalformed(format, i, "unexpected character in a format item");
        ++i;

        // Checked only after the whole item has been parsed, so a syntax error in an item is
        // reported ahead of its missing argument.
        if (static_cast<size_t>(index) >= args.size()) {
            throw FormatException(fmt::format("format string \"{}\": item {{{}}} has no argument ({} given)", format,
                                              index, args.size()));
        }
        AppendAligned(out, ToString(args[static_cast<size_t>(index)], specifier, culture), alignment);
    }
    return out;
}

}  // namespace Engine
