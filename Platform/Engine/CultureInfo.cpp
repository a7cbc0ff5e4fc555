#include "Platform/Engine/CultureInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/TextUtil.h"

namespace Engine {

namespace {

// One percent pattern serves both positive and negative numbers; whatever is not set here keeps
// the NumberFormatInfo default.
NumberFormatInfo MakeFormat(std::string decimalSeparator, std::string groupSeparator, int percentPattern) {
    NumberFormatInfo info;
    info.decimalSeparator = std::move(decimalSeparator);
    info.groupSeparator = std::move(groupSeparator);
    info.percentPositivePattern = percentPattern;
    info.percentNegativePattern = percentPattern;
    return info;
}

// The cultures the engine knows, with the number conventions of current locale data.
const std::array<CultureInfo, 13>& Cultures() {
    // The invariant culture must stay first, because InvariantCulture and the initial current
    // culture both take element 0.
    static const std::array<CultureInfo, 13> cultures = {
        CultureInfo("", NumberFormatInfo{}),
        CultureInfo("en-US", MakeFormat(".", ",", 1)),
        CultureInfo("en-GB", MakeFormat(".", ",", 1)),
        CultureInfo("de-DE", MakeFormat(",", ".", 0)),
        CultureInfo("fr-FR", MakeFormat(",", "\u202F", 0)),
        CultureInfo("es-ES", MakeFormat(",", ".", 0)),
        CultureInfo("it-IT", MakeFormat(",", ".", 1)),
        CultureInfo("pt-BR", MakeFormat(",", ".", 1)),
        CultureInfo("ru-RU", MakeFormat(",", "\u00A0", 0)),
        CultureInfo("zh-CN", MakeFormat(".", ",", 1)),
        CultureInfo("zh-TW", MakeFormat(".", ",", 1)),
        CultureInfo("ja-JP", MakeFormat(".", ",", 1)),
        CultureInfo("ko-KR", MakeFormat(".", ",", 1)),
    };
    return cultures;
}

// Points into the static table, so switching culture swaps a pointer and a reference obtained
// earlier still refers to a live entry.
std::atomic<const CultureInfo*>& CurrentSlot() {
    static std::atomic<const CultureInfo*> current{&Cultures()[0]};
    return current;
}

// Folds only ASCII letters, so "EN-us" equals "en-US", while bytes of other characters must match
// exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The no-break spaces cultures group digits with: U+00A0 (ru-RU) and the narrow U+202F (fr-FR).
bool IsNoBreakSpace(std::string_view symbol) { return symbol == "\u00A0" || symbol == "\u202F"; }

// Matches `symbol` at `pos`; a symbol that is either no-break space also matches a plain space,
// since people type the latter for cultures that group with the former.
bool MatchAt(std::string_view text, size_t pos, std::string_view symbol, size_t& length) {
    if (symbol.empty()) return false;
    if (text.substr(pos).starts_with(symbol)) {
        length = symbol.size();
        return true;
    }
    if (IsNoBreakSpace(symbol) && pos < text.size() && text[pos] == ' ') {
        length = 1;
        return true;
    }
    return false;
}

// Trailing NUL characters go with the white space, as the platform's parse tolerates them.
bool IsWhiteOrNul(char c) { return TextUtil::IsWhiteSpace(c) || c == '\0'; }

std::string_view TrimWhite(std::string_view text) {
    return TextUtil::TrimEnd(TextUtil::TrimStart(text), IsWhiteOrNul);
}

// The end of the text once trailing white space and NUL characters (which the platform's parse
// also tolerates) are skipped from `pos`; equals text.size() when only those follow.
size_t SkipTrailing(std::string_view text, size_t pos) {
    while (pos < text.size() && TextUtil::IsWhiteSpace(text[pos])) ++pos;
    while (pos < text.size() && text[pos] == '\0') ++pos;
    // White space is skipped first and NULs second, so a blank after a NUL stops the scan short of
    // the end and the callers reject the text.
    return pos;
}

// The position after leading white space and one optional sign; sets `negative` for a minus.
size_t SkipLeadingWhiteAndSign(std::string_view text, const NumberFormatInfo& nf, bool& negative) {
    size_t pos = 0;
    while (pos < text.size() && TextUtil::IsWhiteSpace(text[pos])) ++pos;
    size_t length = 0;
    if (MatchAt(text, pos, nf.positiveSign, length)) {
        pos += length;
    } else if (MatchAt(text, pos, nf.negativeSign, length)) {
        negative = true;
        pos += length;
    }
    // White space after the sign is not skipped, so "- 5" fails for want of a digit.
    return pos;
}

// Sign and magnitude stay apart so that one scan serves signed and unsigned targets. Once overflow
// is set, the magnitude no longer holds the number's value.
struct ParsedInteger {
    bool negative = false;
    uint64_t magnitude = 0;
    bool overflow = false;
};

// Accepts digits only, with no group separators, decimal point or exponent: "1,000" gives nullopt
// in every culture.
std::optional<ParsedInteger> ParseIntegerText(std::string_view text, const NumberFormatInfo& nf) {
    ParsedInteger result;
    size_t pos = SkipLeadingWhiteAndSign(text, nf, result.negative);
    const size_t digitsStart = pos;
    while (pos < text.size() && TextUtil::IsDigit(text[pos])) {
        const uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. After
        // 1844674407370955161 a final 5 still fits the 64-bit maximum, but for a 6 the bound drops
        // to 1844674407370955160 and overflow is set.
        if (result.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            result.overflow = true;
        } else {
            result.magnitude = result.magnitude * 10 + digit;
        }
        ++pos;
    }
    if (pos == digitsStart) return std::nullopt;
    if (SkipTrailing(text, pos) != text.size()) return std::nullopt;
    return result;
}

template <typename T>
std::optional<T> ToSigned(const std::optional<ParsedInteger>& parsed) {
    if (!parsed || parsed->overflow) return std::nullopt;
    // Two's complement has one more negative value than positive: for int32_t the limit is
    // 2147483647, or 2147483648 after a minus.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + (parsed->negative ? 1 : 0);
    if (parsed->magnitude > limit) return std::nullopt;
    if (!parsed->negative) return static_cast<T>(parsed->magnitude);
    // Negate in unsigned arithmetic so that the minimum value does not overflow.
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(0 - parsed->magnitude));
}

template <typename T>
std::optional<T> ToUnsigned(const std::optional<ParsedInteger>& parsed) {
    if (!parsed || parsed->overflow) return std::nullopt;
    if (parsed->negative) {
        // "-0" is accepted as zero; any other negative number is out of range.
        if (parsed->magnitude != 0) return std::nullopt;
        return T{0};
    }
    if (parsed->magnitude > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(parsed->magnitude);
}

// A float-style number reduced to "[-]digits" with a decimal exponent, ready for from_chars.
struct ParsedFloat {
    bool negative = false;
    std::string digits;    // significant digits, leading zeros dropped
    int64_t exponent = 0;  // value = digits x 10^exponent
};

// Special texts, compared after trimming: the culture's symbols, a sign in front of them.
std::optional<double> ParseSpecial(std::string_view text, const NumberFormatInfo& nf) {
    const std::string_view value = TrimWhite(text);
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (EqualsIgnoreCase(value, nf.positiveInfinitySymbol)) return inf;
    if (EqualsIgnoreCase(value, nf.negativeInfinitySymbol)) return -inf;
    if (EqualsIgnoreCase(value, nf.nanSymbol)) return nan;
    // Every text starts with an empty sign, so without the emptiness test a culture lacking a plus
    // sign would return here and never reach the check for a minus before NaN.
    if (!nf.positiveSign.empty() && value.starts_with(nf.positiveSign)) {
        const std::string_view rest = value.substr(nf.positiveSign.size());
        if (EqualsIgnoreCase(rest, nf.positiveInfinitySymbol)) return inf;
        if (EqualsIgnoreCase(rest, nf.nanSymbol)) return nan;
        return std::nullopt;
    }
    // A minus is combined only with NaN here; negative infinity is recognised by its own symbol
    // above.
    if (!nf.negativeSign.empty() && value.starts_with(nf.negativeSign) &&
        EqualsIgnoreCase(value.substr(nf.negativeSign.size()), nf.nanSymbol)) {
        return nan;
    }
    return std::nullopt;
}

// Collects significant digits and counts how many stood after the decimal separator. For "0.05"
// both leading zeros are dropped, but the one after the point is counted, leaving digits "5" and
// exponent -2.
std::optional<ParsedFloat> ParseFloatText(std::string_view text, const NumberFormatInfo& nf) {
    ParsedFloat result;
    size_t pos = SkipLeadingWhiteAndSign(text, nf, result.negative);
    size_t length = 0;

    bool anyDigit = false;
    bool decimalSeen = false;
    int64_t fractionDigits = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (TextUtil::IsDigit(c)) {
            anyDigit = true;
            if (!(result.digits.empty() && c == '0')) {
                // Digits far beyond a double's precision cannot change the rounded value except
                // through the sticky tail, which one kept non-zero digit preserves.
                if (result.digits.size() < 800) {
                    result.digits.push_back(c);
                    if (decimalSeen) ++fractionDigits;
                } else {
                    if (c != '0') result.digits.back() = result.digits.back() == '0' ? '1' : result.digits.back();
                    // A dropped integer digit still multiplies the value by ten, so the exponent
                    // must rise by one. A dropped fraction digit needs no correction.
                    if (!decimalSeen) --fractionDigits;
                }
            } else if (decimalSeen) {
                ++fractionDigits;  // a leading zero after the point still scales the value
            }
            ++pos;
            continue;
        }
        if (!decimalSeen && MatchAt(text, pos, nf.decimalSeparator, length)) {
            decimalSeen = true;
            pos += length;
            continue;
        }
        // Group separators may stand anywhere after the first digit and before the decimal
        // separator, so "1,2,3" is 123 in en-US. In de-DE "1,234.5" fails, because the point comes
        // after the decimal comma.
        if (!decimalSeen && anyDigit && MatchAt(text, pos, nf.groupSeparator, length)) {
            pos += length;
            continue;
        }
        break;
    }
    // Tests anyDigit and not the collected digits, which are also empty for a valid "0".
    if (!anyDigit) return std::nullopt;

    int64_t exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t p = pos + 1;
        bool negativeExponent = false;
        // For a text ending in "e", p equals text.size(), a position substr still accepts.
        if (MatchAt(text, p, nf.positiveSign, length)) {
            p += length;
        } else if (MatchAt(text, p, nf.negativeSign, length)) {
            negativeExponent = true;
            p += length;
        }
        if (p < text.size() && TextUtil::IsDigit(text[p])) {
            // Every exponent digit is consumed even after the value stops growing at 9999999 or
            // less, so the trailing check sees what really follows the number.
            while (p < text.size() && TextUtil::IsDigit(text[p])) {
                // Saturate: anything this large is already zero or infinity.
                if (exponent < 1000000) exponent = exponent * 10 + (text[p] - '0');
                ++p;
            }
            if (negativeExponent) exponent = -exponent;
            pos = p;
        }
        // Without digits the "e" is not part of the number, and the trailing check fails.
    }
    if (SkipTrailing(text, pos) != text.size()) return std::nullopt;
    // "12.50e3" collects "1250" with two fraction digits, so the exponent is 3 - 2 = 1 and the
    // value 1250 x 10^1 = 12500.
    result.exponent = exponent - fractionDigits;
    return result;
}

template <typename T>
std::optional<T> ParseFloating(std::string_view text, const NumberFormatInfo& nf) {
    const std::optional<ParsedFloat> parsed = ParseFloatText(text, nf);
    if (!parsed) {
        // Symbols such as NaN are tried only once the text has failed as a number.
        if (const std::optional<double> special = ParseSpecial(text, nf)) return static_cast<T>(*special);
        return std::nullopt;
    }
    // Only zeros were read, so the exponent does not matter, but the sign is kept and "-0" gives
    // negative zero.
    if (parsed->digits.empty()) return parsed->negative ? -T{0} : T{0};

    // from_chars ignores the locale and sees neither separators nor a sign. Reading straight into
    // T rounds a float once, not first to double and then again.
    const std::string normalized = parsed->digits + "e" + std::to_string(parsed->exponent);
    T value{};
    const auto [end, error] = std::from_chars(normalized.data(), normalized.data() + normalized.size(), value);
    if (error == std::errc::result_out_of_range) {
        // The decimal magnitude tells overflow (to infinity) from underflow (to zero).
        const int64_t magnitude = static_cast<int64_t>(parsed->digits.size()) + parsed->exponent;
        // from_chars leaves value untouched when out of range, so it is set here. "1e400" has
        // magnitude 1 + 400 and becomes infinity; "1e-400" has 1 - 400 and becomes zero.
        value = magnitude > 0 ? std::numeric_limits<T>::infinity() : T{0};
    } else if (error != std::errc() || end != normalized.data() + normalized.size()) {
        return std::nullopt;
    }
    // The sign comes last so that it also reaches infinity and zero.
    return parsed->negative ? -value : value;
}

}  // namespace

const CultureInfo& CultureInfo::InvariantCulture() { return Cultures()[0]; }

// An empty name finds the invariant culture, and an unknown one gives null.
const CultureInfo* CultureInfo::GetCulture(std::string_view name) {
    for (const CultureInfo& culture : Cultures()) {
        if (EqualsIgnoreCase(culture.Name(), name)) return &culture;
    }
    return nullptr;
}

const CultureInfo& CultureInfo::CurrentCulture() { return *CurrentSlot().load(std::memory_order_acquire); }

// An unknown name returns false and leaves the current culture as it was.
bool CultureInfo::SetCurrentCulture(std::string_view name) {
    const CultureInfo* culture = GetCulture(name);
    if (culture == nullptr) return false;
    CurrentSlot().store(culture, std::memory_order_release);
    return true;
}

void CultureInfo::ResetForTests() { CurrentSlot().store(&InvariantCulture(), std::memory_order_release); }

// The result is nullopt both for malformed text and for a number outside the type's range, so
// callers cannot tell the two apart.
std::optional<int32_t> CultureInfo::TryParseInt32(std::string_view text, const CultureInfo& culture) {
    return ToSigned<int32_t>(ParseIntegerText(text, culture.NumberFormat()));
}

std::optional<int64_t> CultureInfo::TryParseInt64(std::string_view text, const CultureInfo& culture) {
    return ToSigned<int64_t>(ParseIntegerText(text, culture.NumberFormat()));
}

std::optional<uint32_t> CultureInfo::TryParseUInt32(std::string_view text, const CultureInfo& culture) {
    return ToUnsigned<uint32_t>(ParseIntegerText(text, culture.NumberFormat()));
}

std::optional<uint64_t> CultureInfo::TryParseUInt64(std::string_view text, const CultureInfo& culture) {
    return ToUnsigned<uint64_t>(ParseIntegerText(text, culture.NumberFormat()));
}

std::optional<double> CultureInfo::TryParseDouble(std::string_view text, const CultureInfo& culture) {
    return ParseFloating<double>(text, culture.NumberFormat());
}

std::optional<float> CultureInfo::TryParseSingle(std::string_view text, const CultureInfo& culture) {
    return ParseFloating<float>(text, culture.NumberFormat());
}

}  // namespace Engine

namespace {

// Hands over ResetForTests during static initialisation, so a reset puts the invariant culture
// back.
const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "CultureInfo",
                                       &Engine::CultureInfo::ResetForTests};

}  // namespace
