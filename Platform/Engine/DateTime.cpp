/*
 * Holds a moment as a count of ticks since 0001-01-01 plus a kind (UTC, local or unspecified), and
 * converts it to and from calendar fields, Unix time, local time and text. DaysFromCivil and
 * CivilFromDays count days from 1970, so kEpochDays is added or taken away wherever their day
 * numbers meet ticks. To format, ToString turns a one-letter format into a pattern through
 * StandardPattern, and FormatCustom writes the pattern run by run. To parse, TryParse tries the
 * HTTP date forms and then ParseFields, which moves one Reader over a date, a time and a zone in
 * that order. The parse steps only collect numbers; range checks, the AM/PM rule and the zone
 * shift follow in TryParse.
 */
#include "Platform/Engine/DateTime.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "Platform/Engine/FormatException.h"
#include "Platform/Engine/HttpDate.h"
#include "Platform/Engine/TextUtil.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/TimeZoneSetting.h"

namespace Engine {

namespace {

// A second is ten million ticks, which is why fractions of a second are read and written with
// seven digits below.
constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
constexpr int64_t kTicksPerDay = TimeSpan::TicksPerDay;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = DateTime::UnixEpochTicks / kTicksPerDay;

constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kMonthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first because the index is the DayOfWeek value, where Sunday is 0. The month tables
// are indexed by month - 1.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kDayAbbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
    // The year is taken to start in March, so January and February belong to the year before and
    // the leap day falls at the very end of the year.
    year -= month <= 2 ? 1 : 0;
    // An era is 400 years, after which the calendar repeats. Taking off 399 first makes the
    // truncating division round down for negative years: -1 gives era -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 moves the zero from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 the era is 4, the year of the era 369 and the day of the year 306, so 584388 +
    // 135080 - 719468 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil, using the same eras and the same March-based year. Day 0 becomes
// day 135080 of era 4, then year 369 of the era and day 306 of that year, which is 1970-01-01.
constexpr Civil CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Leap days are removed before dividing by 365: one for each 1460 days, one put back for each
    // century, and one removed for the last day of the era. Without this the last days of a leap
    // cycle would land in the next year.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month counted from March, 0 to 11. Values 10 and 11 are January and February, which is
    // why the year goes up by one for them below.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// Rounds down where the C++ division rounds toward zero: -1 by 10 gives -1, not 0. Times before
// 1970 are negative relative to the epoch and would otherwise fall into the second after the right
// one.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Holds a result at the nearest end of the range. It is for conversions that would otherwise fail
// in the constructor near year 1 or year 9999.
int64_t Clamp(int64_t ticks) { return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks); }

// The month test has to come before DaysInMonth, which throws for a month outside 1 to 12.
bool IsDateValid(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DateTime::DaysInMonth(year, month);
}

// Hour 24 and second 60 are refused, so neither midnight written as 24:00 nor a leap second can be
// stored.
bool IsTimeValid(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
           millisecond < 1000;
}

// Checks nothing itself: callers test the fields first, because a day such as 31 April would
// silently run on into May.
int64_t TicksOf(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const int64_t days = DaysFromCivil(year, month, day) + kEpochDays;
    return days * kTicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * kTicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

// ---- Formatting ---------------------------------------------------------------------------

std::string_view StandardPattern(char letter) {
    // The patterns are those of the invariant culture. Text in single quotes is copied as it
    // stands, so letters such as T or GMT are not read as specifiers. An empty result tells
    // ToString that the letter is unknown.
    switch (letter) {
        case 'd': return "MM/dd/yyyy";
        case 'D': return "dddd, dd MMMM yyyy";
        case 'f': return "dddd, dd MMMM yyyy HH:mm";
        case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g': return "MM/dd/yyyy HH:mm";
        case 'G': return "MM/dd/yyyy HH:mm:ss";
        case 'm': case 'M': return "MMMM dd";
        case 'o': case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'r': case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't': return "HH:mm";
        case 'T': return "HH:mm:ss";
        case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        // The same pattern as 'F'; the difference is that ToString converts the value to UTC
        // before formatting it.
        case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'y': case 'Y': return "yyyy MMMM";
        default: return {};
    }
}

// The length of the run of equal characters starting at pos. It is at least 1 for a valid
// position, so a caller that moves on by it makes progress.
size_t RepeatCount(std::string_view format, size_t pos) {
    size_t end = pos;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return end - pos;
}

// The width is a minimum and longer values are not cut: 5 with width 2 gives "05", and 2024 with
// width 3 gives "2024".
void AppendPadded(std::string& out, int64_t value, size_t width) {
    fmt::format_to(std::back_inserter(out), "{:0{}}", value, width);
}

// One to three or more letters give "+2", "+02" and "+02:00". The sign is split off first so that
// the division and remainder work on a positive number: -12600 seconds is 210 minutes and prints
// "-03:30". Seconds in the offset are dropped.
void AppendOffset(std::string& out, int offsetSeconds, size_t count) {
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const int magnitude = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    if (count == 1) {
        fmt::format_to(std::back_inserter(out), "{}{}", sign, magnitude / 60);
    } else if (count == 2) {
        fmt::format_to(std::back_inserter(out), "{}{:02}", sign, magnitude / 60);
    } else {
        fmt::format_to(std::back_inserter(out), "{}{:02}:{:02}", sign, magnitude / 60, magnitude % 60);
    }
}

// The UTC offset shown for a value: zero for UTC, the zone's offset at that wall time otherwise.
int DisplayOffset(const DateTime& value) {
    if (value.Kind() == DateTimeKind::Utc) return 0;
    // The ticks are a wall clock reading here, so the lookup is the one for local seconds. An
    // Unspecified value is treated as local too.
    const int64_t localSeconds = FloorDiv(value.Ticks() - DateTime::UnixEpochTicks, kTicksPerSecond);
    return TimeZoneSetting::UtcOffsetSecondsForLocal(localSeconds);
}

// Each pass looks at one run of equal characters, writes its text and moves pos past what it used.
// A format that cannot be read throws FormatException, and the partly built text is lost with it.
std::string FormatCustom(const DateTime& value, std::string_view format) {
    std::string out;
    const Civil civil{value.Year(), value.Month(), value.Day()};
    // The part of the second in ticks, 0 to 9999999.
    const int64_t fraction = value.Ticks() % kTicksPerSecond;
    size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos];
        const size_t count = RepeatCount(format, pos);
        switch (c) {
            case 'y':
                // One or two letters show the year within its century and longer runs the whole
                // year: 2005 gives "5", "05" and "2005" for "y", "yy" and "yyyy".
                if (count <= 2) {
                    AppendPadded(out, civil.year % 100, count);
                } else {
                    AppendPadded(out, civil.year, count);
                }
                pos += count;
                break;
            case 'M':
                if (count >= 4) {
                    out += kMonthNames[civil.month - 1];
                } else if (count == 3) {
                    out += kMonthAbbreviations[civil.month - 1];
                } else {
                    AppendPadded(out, civil.month, count);
                }
                pos += count;
                break;
            case 'd':
                if (count >= 4) {
                    out += kDayNames[static_cast<int>(value.DayOfWeek())];
                } else if (count == 3) {
                    out += kDayAbbreviations[static_cast<int>(value.DayOfWeek())];
                } else {
                    AppendPadded(out, civil.day, count);
                }
                pos += count;
                break;
            case 'H':
                AppendPadded(out, value.Hour(), count >= 2 ? 2 : 1);
                pos += count;
                break;
            case 'h': {
                // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
                const int hour = value.Hour() % 12;
                AppendPadded(out, hour == 0 ? 12 : hour, count >= 2 ? 2 : 1);
                pos += count;
                break;
            }
            case 'm':
                AppendPadded(out, value.Minute(), count >= 2 ? 2 : 1);
                pos += count;
                break;
            case 's':
                AppendPadded(out, value.Second(), count >= 2 ? 2 : 1);
                pos += count;
                break;
            case 't': {
                const std::string_view designator = value.Hour() < 12 ? "AM" : "PM";
                out += count == 1 ? designator.substr(0, 1) : designator;
                pos += count;
                break;
            }
            case 'f':
            case 'F': {
                // A tick is the seventh decimal, so there is no digit to print beyond it.
                if (count > 7) throw FormatException(fmt::format("date format \"{}\" has more than 7 '{}'", format, c));
                // The padding has to come before the cut, or leading zeros would be lost: 500
                // ticks is "0000500", and "fff" takes "000" from it. Further digits are cut off,
                // not rounded.
                std::string digits = fmt::format("{:07}", fraction).substr(0, count);
                // The capital form drops trailing zeros: .1200000 under "FFFF" gives "12", where
                // "ffff" gives "1200".
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    // An empty "F" part also takes the decimal point written just before it.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                pos += count;
                break;
            }
            case 'g':
                out += "A.D.";
                pos += count;
                break;
            case 'K':
                // Writes "Z" for UTC and the offset for local values. An Unspecified value gets
                // nothing, so the text does not claim a zone.
                if (value.Kind() == DateTimeKind::Utc) {
                    out += 'Z';
                } else if (value.Kind() == DateTimeKind::Local) {
                    AppendOffset(out, DisplayOffset(value), 3);
                }
                // Moves by one character rather than by the run, so a second K writes the zone
                // again.
                ++pos;
                break;
            case 'z':
                AppendOffset(out, DisplayOffset(value), count >= 3 ? 3 : count);
                pos += count;
                break;
            case ':':
            case '/':
                out += c;
                ++pos;
                break;
            case '\'':
            case '"': {
                // The closing quote must be the same character as the opening one, so double
                // quotes can stand inside single quotes and the other way round. A backslash has
                // no special meaning between quotes.
                const size_t close = format.find(c, pos + 1);
                if (close == std::string_view::npos) {
                    throw FormatException(fmt::format("date format \"{}\" has an unclosed quote", format));
                }
                out += format.substr(pos + 1, close - pos - 1);
                pos = close + 1;
                break;
            }
            case '\\':
                if (pos + 1 >= format.size()) {
                    throw FormatException(fmt::format("date format \"{}\" ends with a lone backslash", format));
                }
                // The character after the backslash is copied even when it is a specifier, and
                // both are skipped.
                out += format[pos + 1];
                pos += 2;
                break;
            // Needed because ToString takes a format of one character as a standard one: for 1 May
            // 2024 "d" gives "05/01/2024", while "%d" gives "1".
            case '%':
                // "%d" is the custom day specifier on its own; the next pass formats it.
                if (pos + 1 >= format.size() || format[pos + 1] == '%') {
                    throw FormatException(fmt::format("date format \"{}\" has a misplaced '%'", format));
                }
                ++pos;
                break;
            // Characters without a meaning of their own, letters included, are copied as they
            // stand.
            default:
                out += c;
                ++pos;
                break;
        }
    }
    return out;
}

// ---- Parsing --------------------------------------------------------------------------------

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Setting this bit turns an ASCII capital into its small letter. It suits letters only,
        // since it also makes '@' equal to a backquote; the words compared here come from
        // Reader::Word.
        const char x = static_cast<char>(a[i] | 0x20);
        const char y = static_cast<char>(b[i] | 0x20);
        if (x != y) return false;
    }
    return true;
}

// Returns an index from 0, so month callers add 1, and -1 when nothing matches. The whole word has
// to match one of the two forms: "Sep" and "September" are found, "Sept" is not.
template <size_t N>
int FindName(std::string_view word, const std::array<std::string_view, N>& full,
             const std::array<std::string_view, N>& abbreviations) {
    for (size_t i = 0; i < N; ++i) {
        if (EqualsIgnoreCase(word, full[i]) || EqualsIgnoreCase(word, abbreviations[i])) return static_cast<int>(i);
    }
    return -1;
}

// A cursor over text it does not own. The views returned by Word and Digits point into that same
// text, so it has to outlive both the reader and those views.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Gives '\0' past the end, so callers can test the next character without checking the length.
    char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    size_t Position() const { return pos_; }
    void Rewind(size_t pos) { pos_ = pos; }
    bool SkipWhite() {
        const size_t start = pos_;
        while (!AtEnd() && TextUtil::IsWhiteSpace(text_[pos_])) ++pos_;
        return pos_ > start;
    }
    bool Take(char c) {
        // The AtEnd test matters for '\0', which Peek also returns past the end; without it such a
        // call would move beyond the text.
        if (Peek() != c || AtEnd()) return false;
        ++pos_;
        return true;
    }
    // Up to `maxDigits` digits (more fail); the count read goes to `length`.
    std::optional<int> Number(size_t maxDigits, size_t* length = nullptr) {
        const size_t start = pos_;
        int64_t value = 0;
        while (!AtEnd() && TextUtil::IsDigit(text_[pos_])) {
            // One digit too many is a failure, not a place to stop: "12345" does not read as 1234
            // with a maximum of 4. The position is not put back, and the parse steps give up after
            // such a failure.
            if (pos_ - start >= maxDigits) return std::nullopt;
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (pos_ == start) return std::nullopt;
        if (length != nullptr) *length = pos_ - start;
        return static_cast<int>(value);
    }
    // Returns an empty view and stays in place when the next character is not a letter.
    std::string_view Word() {
        const size_t start = pos_;
        while (!AtEnd() && TextUtil::IsLetter(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    std::string_view Digits() {
        const size_t start = pos_;
        while (!AtEnd() && TextUtil::IsDigit(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// The pieces as they were written, without range checks. Parts that were not written keep their
// defaults, so a date alone means midnight.
struct ParsedFields {
    bool hasDate = false;
    int year = 0;
    int month = 0;
    int day = 0;
    // -1 when no day name was written, else 0 for Sunday up to 6 for Saturday.
    int dayOfWeek = -1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int64_t fractionTicks = 0;  // may reach a whole second after rounding
    int designator = 0;         // 0 none, 1 AM, 2 PM
    bool hasZone = false;
    // Positive east of UTC, so it is subtracted from the wall time to reach UTC.
    int zoneOffsetSeconds = 0;
};

// Two-digit years follow the invariant calendar's window: 00..49 is 2000..2049.
int ExpandYear(int year, size_t digits) {
    // The number of digits decides, not the value: "24" becomes 2024 and "75" becomes 1975, but
    // "0024" stays year 24.
    if (digits > 2) return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

bool ParseYear(Reader& reader, int& year) {
    size_t digits = 0;
    const std::optional<int> value = reader.Number(4, &digits);
    if (!value) return false;
    year = ExpandYear(*value, digits);
    return true;
}

// Tells the forms apart by the first character, then by the length of the first number and what
// follows it. After a failure the reader and the fields may be half changed; ParseFields then
// drops both.
bool ParseDate(Reader& reader, ParsedFields& fields) {
    if (TextUtil::IsLetter(reader.Peek())) {
        // "May 1, 2024"
        const int month = FindName(reader.Word(), kMonthNames, kMonthAbbreviations);
        if (month < 0) return false;
        reader.SkipWhite();
        const std::optional<int> day = reader.Number(2);
        if (!day) return false;
        // The comma is optional, so the result is ignored: "May 1 2024" reads the same as "May 1,
        // 2024".
        reader.Take(',');
        reader.SkipWhite();
        fields.month = month + 1;
        fields.day = *day;
        fields.hasDate = true;
        return ParseYear(reader, fields.year);
    }

    size_t firstLength = 0;
    const std::optional<int> first = reader.Number(4, &firstLength);
    if (!first) return false;
    const char separator = reader.Peek();
    // The second separator has to equal the first, so "2024-05/01" is refused.
    if (separator == '-' || separator == '/' || separator == '.') {
        reader.Take(separator);
        if (TextUtil::IsLetter(reader.Peek())) {
            // "01-May-2024"
            const int month = FindName(reader.Word(), kMonthNames, kMonthAbbreviations);
            if (month < 0 || !reader.Take(separator)) return false;
            fields.day = *first;
            fields.month = month + 1;
            fields.hasDate = true;
            return ParseYear(reader, fields.year);
        }
        const std::optional<int> second = reader.Number(2);
        if (!second || !reader.Take(separator)) return false;
        // Three or four digits in front can only be a year, as in 2024-05-01. This year is taken
        // as written, without the two-digit window.
        if (firstLength >= 3) {
            const std::optional<int> third = reader.Number(2);
            if (!third) return false;
            fields.year = *first;
            fields.month = *second;
            fields.day = *third;
        } else {
            // The invariant culture writes the month first: 5/1/2024 is 1 May 2024.
            fields.month = *first;
            fields.day = *second;
            if (!ParseYear(reader, fields.year)) return false;
        }
        fields.hasDate = true;
        return true;
    }
    if (TextUtil::IsWhiteSpace(separator) && firstLength <= 2) {
        // "1 May 2024"
        reader.SkipWhite();
        const int month = FindName(reader.Word(), kMonthNames, kMonthAbbreviations);
        if (month < 0) return false;
        reader.SkipWhite();
        fields.day = *first;
        fields.month = month + 1;
        fields.hasDate = true;
        return ParseYear(reader, fields.year);
    }
    return false;
}

// Reads hour and minute, then optional seconds, fraction and AM or PM. Numbers are limited in
// length but not in value: "25:00" passes here and is refused when TryParse builds the date.
bool ParseTime(Reader& reader, ParsedFields& fields) {
    const std::optional<int> hour = reader.Number(2);
    if (!hour || !reader.Take(':')) return false;
    const std::optional<int> minute = reader.Number(2);
    if (!minute) return false;
    fields.hour = *hour;
    fields.minute = *minute;
    if (reader.Take(':')) {
        const std::optional<int> second = reader.Number(2);
        if (!second) return false;
        fields.second = *second;
        // The point is taken only with a digit behind it. A bare one stays unread and makes the
        // final end-of-text check fail.
        if (reader.Peek() == '.' && TextUtil::IsDigit(reader.Peek(1))) {
            reader.Take('.');
            const std::string_view digits = reader.Digits();
            // Seven digits make whole ticks; an eighth rounds the last one.
            int64_t ticks = 0;
            // Missing digits count as zeros, so ".5" gives 5000000 ticks.
            for (size_t i = 0; i < 7; ++i) ticks = ticks * 10 + (i < digits.size() ? digits[i] - '0' : 0);
            // Rounding can fill the second: ".99999995" gives 10000000 ticks. TryParse adds them
            // to the finished time, so the carry reaches minutes, hours and the date.
            if (digits.size() > 7 && digits[7] >= '5') ++ticks;
            fields.fractionTicks = ticks;
        }
    }
    const size_t beforeDesignator = reader.Position();
    reader.SkipWhite();
    const std::string_view word = reader.Word();
    if (EqualsIgnoreCase(word, "AM")) {
        fields.designator = 1;
    } else if (EqualsIgnoreCase(word, "PM")) {
        fields.designator = 2;
    } else {
        // The word may be a zone such as "GMT" or "Z", so it is given back, with the white space
        // before it, for ParseZone.
        reader.Rewind(beforeDesignator);
    }
    return true;
}

// A missing zone is a success that leaves hasZone false. It fails for a word other than "Z" or
// "GMT" and for a sign without a proper offset.
bool ParseZone(Reader& reader, ParsedFields& fields) {
    const size_t start = reader.Position();
    reader.SkipWhite();
    if (TextUtil::IsLetter(reader.Peek())) {
        const std::string_view word = reader.Word();
        if (!EqualsIgnoreCase(word, "Z") && !EqualsIgnoreCase(word, "GMT")) return false;
        fields.hasZone = true;
        fields.zoneOffsetSeconds = 0;
        return true;
    }
    const char sign = reader.Peek();
    if (sign != '+' && sign != '-') {
        reader.Rewind(start);
        return true;
    }
    reader.Take(sign);
    size_t length = 0;
    const std::optional<int> first = reader.Number(4, &length);
    if (!first) return false;
    int hours = 0;
    int minutes = 0;
    // Four digits hold hours and minutes together: "+0530" reads as 530, which splits into 5 and
    // 30. One or two digits are hours with optional minutes after a colon, and three digits are
    // refused.
    if (length == 4) {
        hours = *first / 100;
        minutes = *first % 100;
    } else if (length <= 2) {
        hours = *first;
        if (reader.Take(':')) {
            const std::optional<int> m = reader.Number(2);
            if (!m) return false;
            minutes = *m;
        }
    } else {
        return false;
    }
    if (hours > 14 || minutes > 59) return false;
    fields.hasZone = true;
    // The sign covers hours and minutes alike: "-03:30" is -12600, not -3 hours plus 30 minutes.
    fields.zoneOffsetSeconds = (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    return true;
}

std::optional<ParsedFields> ParseFields(std::string_view text) {
    Reader reader(text);
    ParsedFields fields;
    reader.SkipWhite();

    // A leading day name ("Wed, 01 May 2024 ..."), checked against the date later.
    if (TextUtil::IsLetter(reader.Peek())) {
        const size_t start = reader.Position();
        const int day = FindName(reader.Word(), kDayNames, kDayAbbreviations);
        if (day >= 0) {
            fields.dayOfWeek = day;
            reader.Take(',');
            reader.SkipWhite();
        } else {
            // A word that is no day name may be a month, as in "May 1, 2024", so ParseDate gets to
            // read it again.
            reader.Rewind(start);
        }
    }

    // A time alone starts with digits and a colon.
    size_t probe = reader.Position();
    while (probe < text.size() && TextUtil::IsDigit(text[probe])) ++probe;
    // The look ahead uses its own index and leaves the reader in place. "10:30" has a colon after
    // its digits and is a time; "10/30/2024" goes to ParseDate.
    const bool timeFirst = probe > reader.Position() && probe < text.size() && text[probe] == ':';

    if (!timeFirst) {
        if (!ParseDate(reader, fields)) return std::nullopt;
        // A 'T' counts as the separator only when it stands directly between the date and a digit.
        // Otherwise white space may separate the two.
        const bool tSeparator =
            (reader.Peek() == 'T' || reader.Peek() == 't') && TextUtil::IsDigit(reader.Peek(1));
        if (tSeparator) {
            reader.Take(reader.Peek());
        } else {
            reader.SkipWhite();
        }
        if (TextUtil::IsDigit(reader.Peek())) {
            if (!ParseTime(reader, fields)) return std::nullopt;
        } else if (tSeparator) {
            return std::nullopt;
        }
    } else if (!ParseTime(reader, fields)) {
        return std::nullopt;
    }
    if (!ParseZone(reader, fields)) return std::nullopt;
    reader.SkipWhite();
    // Anything left over makes the whole text invalid, so a date followed by other words is not
    // accepted in part.
    if (!reader.AtEnd()) return std::nullopt;
    return fields;
}

}  // namespace

// ---- DateTime -----------------------------------------------------------------------------------

int64_t DateTime::CheckedTicks(int64_t ticks) {
    if (ticks < 0 || ticks > MaxTicks) {
        throw std::out_of_range("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    }
    return ticks;
}

// The check runs while the member is initialised, so a value outside the range throws before an
// object exists.
DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(CheckedTicks(ticks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
    if (!IsDateValid(year, month, day)) {
        throw std::out_of_range("Year, Month, and Day parameters describe an un-representable DateTime.");
    }
    // The millisecond is passed as 0 because it has its own check and message below.
    if (!IsTimeValid(hour, minute, second, 0)) {
        throw std::out_of_range("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    }
    if (millisecond < 0 || millisecond >= 1000) {
        throw std::out_of_range(fmt::format("Valid values are between 0 and 999, inclusive. (millisecond {})", millisecond));
    }
    ticks_ = TicksOf(year, month, day, hour, minute, second, millisecond);
}

// The form for input that may be wrong: bad fields give nullopt instead of an exception. Valid
// fields lie within the tick range, so the constructor does not throw here.
std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
    if (!IsDateValid(year, month, day) || !IsTimeValid(hour, minute, second, millisecond)) return std::nullopt;
    return DateTime(TicksOf(year, month, day, hour, minute, second, millisecond), kind);
}

DateTime DateTime::FromUnixTimeSeconds(int64_t seconds) {
    constexpr int64_t kMinSeconds = -UnixEpochTicks / kTicksPerSecond;
    constexpr int64_t kMaxSeconds = (MaxTicks - UnixEpochTicks) / kTicksPerSecond;
    // The range test comes before the multiplication, which could overflow for a large count of
    // seconds.
    if (seconds < kMinSeconds || seconds > kMaxSeconds) {
        throw std::out_of_range(fmt::format("Unix time {} s is outside the DateTime range", seconds));
    }
    return DateTime(UnixEpochTicks + seconds * kTicksPerSecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(int64_t milliseconds) {
    constexpr int64_t kMinMilliseconds = -UnixEpochTicks / TimeSpan::TicksPerMillisecond;
    constexpr int64_t kMaxMilliseconds = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    if (milliseconds < kMinMilliseconds || milliseconds > kMaxMilliseconds) {
        throw std::out_of_range(fmt::format("Unix time {} ms is outside the DateTime range", milliseconds));
    }
    return DateTime(UnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixSeconds(double seconds) {
    // NaN and the infinities are refused first. The upper limit is the first second of year 10000
    // and is itself let through; Clamp then brings it back to the last tick.
    if (!std::isfinite(seconds) || seconds < -62135596800.0 || seconds > 253402300800.0) {
        throw std::out_of_range(fmt::format("Unix time {} s is outside the DateTime range", seconds));
    }
    // A double of seconds near today's dates resolves about a quarter of a microsecond, so its
    // exact binary value is off the intended tick (1714557600.1 is 1714557600.0999999046...).
    // The shortest decimal text of the double is the value the clock meant: read that.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
    // The digits are read as a positive amount and the sign is applied at the end, so halves round
    // away from zero on both sides of 1970.
    const bool negative = text.starts_with('-');
    int64_t whole = 0;
    int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool afterPoint = false;
    for (char c : text.substr(negative ? 1 : 0)) {
        if (c == '.') {
            afterPoint = true;
        } else if (!afterPoint) {
            // Seven decimals go into the fraction, the eighth only decides the rounding, and later
            // ones are ignored.
            whole = whole * 10 + (c - '0');
        } else if (fractionDigits < 7) {
            fraction = fraction * 10 + (c - '0');
            ++fractionDigits;
        } else if (fractionDigits == 7) {
            roundUp = c >= '5';
            ++fractionDigits;
        }
    }
    // Scales a short fraction up to ticks: for 1714557600.1 the single digit 1 becomes 1000000.
    for (; fractionDigits < 7; ++fractionDigits) fraction *= 10;
    const int64_t ticks = whole * kTicksPerSecond + fraction + (roundUp ? 1 : 0);
    return DateTime(Clamp(UnixEpochTicks + (negative ? -ticks : ticks)), DateTimeKind::Utc);
}

DateTime DateTime::UtcNow() { return FromUnixSeconds(Time::WallClockUnixSeconds()); }

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

// Midnight of the current day in the local zone, with kind Local, since Date keeps the kind.
DateTime DateTime::Today() { return Now().Date(); }

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index below. The year is not checked and only matters for February.
    if (month < 1 || month > 12) throw std::out_of_range(fmt::format("month {} is outside 1..12", month));
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The stored ticks are not negative, so plain division gives the whole days. Each of the three
// getters converts the day number anew; code that needs several fields can call CivilFromDays
// once, as AddMonths does.
int DateTime::Year() const { return CivilFromDays(ticks_ / kTicksPerDay - kEpochDays).year; }
int DateTime::Month() const { return CivilFromDays(ticks_ / kTicksPerDay - kEpochDays).month; }
int DateTime::Day() const { return CivilFromDays(ticks_ / kTicksPerDay - kEpochDays).day; }
// Counts whole hours since the start and drops full days with the remainder. The smaller units
// below work in the same way.
int DateTime::Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }

// Day 0 gives 1, Monday. Inside the class this method hides the enum of the same name, so the cast
// needs the Engine:: prefix.
DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<Engine::DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const {
    const int64_t days = ticks_ / kTicksPerDay;
    const Civil civil = CivilFromDays(days - kEpochDays);
    // Subtracts the day number of 1 January in the same year; the 1 makes that day number one, so
    // 1 February is 32.
    return static_cast<int>(days - (DaysFromCivil(civil.year, 1, 1) + kEpochDays)) + 1;
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_); }

TimeSpan DateTime::TimeOfDay() const { return TimeSpan(ticks_ % kTicksPerDay); }

// An Unspecified value is taken as UTC here, while ToUniversalTime takes it as local, so the kind
// has to be right before either call.
DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    const int64_t utcSeconds = FloorDiv(ticks_ - UnixEpochTicks, kTicksPerSecond);
    const int offset = TimeZoneSetting::UtcOffsetSeconds(utcSeconds);
    // A shift beyond either end of the range stops at that end instead of throwing.
    return DateTime(Clamp(ticks_ + offset * kTicksPerSecond), DateTimeKind::Local);
}

// An Unspecified value is taken as local time. The offset is looked up by wall time, because the
// UTC time is not yet known.
DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    const int64_t localSeconds = FloorDiv(ticks_ - UnixEpochTicks, kTicksPerSecond);
    const int offset = TimeZoneSetting::UtcOffsetSecondsForLocal(localSeconds);
    return DateTime(Clamp(ticks_ - offset * kTicksPerSecond), DateTimeKind::Utc);
}

// Goes through UTC first, so Local and Unspecified values are shifted by the zone offset. Rounds
// down: one tick before the epoch gives -1.
int64_t DateTime::ToUnixTimeSeconds() const {
    return FloorDiv(ToUniversalTime().ticks_ - UnixEpochTicks, kTicksPerSecond);
}

int64_t DateTime::ToUnixTimeMilliseconds() const {
    return FloorDiv(ToUniversalTime().ticks_ - UnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

DateTime DateTime::Add(TimeSpan value) const { return AddTicks(value.Ticks()); }

DateTime DateTime::AddTicks(int64_t value) const {
    // Written as comparisons against the room left on each side, because ticks_ + value could
    // overflow before it is checked.
    if (value > MaxTicks - ticks_ || value < -ticks_) {
        throw std::out_of_range("The added or subtracted value results in an un-representable DateTime.");
    }
    return DateTime(ticks_ + value, kind_);
}

DateTime DateTime::AddScaled(double value, int64_t ticksPerUnit) const {
    const double limit = static_cast<double>(MaxTicks) / static_cast<double>(ticksPerUnit);
    // The negated form also catches NaN, for which both comparisons are false. The limit keeps the
    // casts and the product below within 64 bits.
    if (!(value > -limit && value < limit)) {
        throw std::out_of_range("Value to add was out of range.");
    }
    // Whole units are multiplied as integers, so large counts stay exact and only the remainder
    // goes through a double. AddDays(1.5) is 864000000000 + 432000000000 ticks; a part of a tick
    // is cut off.
    const double whole = std::trunc(value);
    const int64_t ticks = static_cast<int64_t>(whole) * ticksPerUnit +
                          static_cast<int64_t>((value - whole) * static_cast<double>(ticksPerUnit));
    return AddTicks(ticks);
}

DateTime DateTime::AddMilliseconds(double value) const { return AddScaled(value, TimeSpan::TicksPerMillisecond); }
DateTime DateTime::AddSeconds(double value) const { return AddScaled(value, kTicksPerSecond); }
DateTime DateTime::AddMinutes(double value) const { return AddScaled(value, TimeSpan::TicksPerMinute); }
DateTime DateTime::AddHours(double value) const { return AddScaled(value, TimeSpan::TicksPerHour); }
DateTime DateTime::AddDays(double value) const { return AddScaled(value, kTicksPerDay); }

DateTime DateTime::AddMonths(int months) const {
    if (months < -120000 || months > 120000) throw std::out_of_range("Months value must be between +/-120000.");
    const Civil civil = CivilFromDays(ticks_ / kTicksPerDay - kEpochDays);
    // Months counted from year 0, so that adding is plain arithmetic. 31 January 2024 plus one
    // month is 24288 + 1 = 24289, which divides back into year 2024 and month 2.
    const int64_t index = static_cast<int64_t>(civil.year) * 12 + (civil.month - 1) + months;
    // Rounding down keeps the month within 1 to 12 even when the sum is negative; the year test
    // below then refuses it.
    const int year = static_cast<int>(FloorDiv(index, 12));
    const int month = static_cast<int>(index - static_cast<int64_t>(year) * 12) + 1;
    if (year < 1 || year > 9999) {
        throw std::out_of_range("The added or subtracted value results in an un-representable DateTime.");
    }
    // A day the new month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February. Adding the months one by one can therefore end on another day than adding them at
    // once.
    const int day = std::min(civil.day, DaysInMonth(year, month));
    const int64_t days = DaysFromCivil(year, month, day) + kEpochDays;
    return DateTime(days * kTicksPerDay + ticks_ % kTicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // The limit times 12 is exactly the limit of AddMonths. 29 February plus one year gives 28
    // February through the day rule there.
    if (years < -10000 || years > 10000) throw std::out_of_range("Years value must be between +/-10000.");
    return AddMonths(years * 12);
}

std::string DateTime::ToString() const { return FormatCustom(*this, StandardPattern('G')); }

// An empty format means "G", a single character is a standard format and must be known, and longer
// text is a custom pattern.
std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) return ToString();
    if (format.size() == 1) {
        const std::string_view pattern = StandardPattern(format[0]);
        if (pattern.empty()) {
            throw FormatException(fmt::format("\"{}\" is not a standard date and time format", format));
        }
        if (format[0] == 'U') return FormatCustom(ToUniversalTime(), pattern);
        return FormatCustom(*this, pattern);
    }
    return FormatCustom(*this, format);
}

std::optional<DateTime> DateTime::TryParse(std::string_view text, DateTimeStyles styles) {
    ParsedFields fields;
    // A text accepted here does not reach ParseFields. Its fields are taken as UTC, since hasZone
    // is set and the offset stays 0.
    if (const std::optional<DateTime> http = HttpDate::Parse(text)) {
        fields.hasDate = true;
        fields.year = http->Year();
        fields.month = http->Month();
        fields.day = http->Day();
        fields.hour = http->Hour();
        fields.minute = http->Minute();
        fields.second = http->Second();
        fields.hasZone = true;
    } else if (const std::optional<ParsedFields> parsed = ParseFields(text)) {
        fields = *parsed;
    } else {
        return std::nullopt;
    }

    if (fields.designator != 0) {
        // With AM or PM the hour may not be above 12, so "13:00 PM" is refused.
        if (fields.hour < 0 || fields.hour > 12) return std::nullopt;
        // 12 AM is midnight and becomes 0, while 12 PM stays 12 and 1 PM becomes 13.
        if (fields.designator == 1 && fields.hour == 12) fields.hour = 0;
        if (fields.designator == 2 && fields.hour < 12) fields.hour += 12;
    }
    // A time without a date is placed on the current day of the local zone.
    if (!fields.hasDate) {
        const DateTime today = Today();
        fields.year = today.Year();
        fields.month = today.Month();
        fields.day = today.Day();
    }
    // This is where the ranges of the parsed fields are checked. The fraction is added afterwards
    // because it may amount to a full second.
    const std::optional<DateTime> wall =
        TryCreate(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
    if (!wall) return std::nullopt;
    // A day name has to fit the date: 1 May 2024 was a Wednesday, so "Wed, 02 May 2024" is
    // refused.
    if (fields.dayOfWeek >= 0 && static_cast<int>(wall->DayOfWeek()) != fields.dayOfWeek) return std::nullopt;
    if (wall->ticks_ + fields.fractionTicks > MaxTicks) return std::nullopt;
    const int64_t wallTicks = wall->ticks_ + fields.fractionTicks;

    // A zone in the text takes precedence over the assume styles, and AssumeUniversal is looked at
    // before AssumeLocal. Without a zone the offset is 0, so the wall time is taken as UTC.
    const bool universal = fields.hasZone || HasStyle(styles, DateTimeStyles::AssumeUniversal);
    if (universal) {
        // 12:00 with "+02:00" is 10:00 UTC. A result outside the range fails here rather than
        // being held at the end of the range.
        const int64_t utcTicks = wallTicks - fields.zoneOffsetSeconds * kTicksPerSecond;
        if (utcTicks < 0 || utcTicks > MaxTicks) return std::nullopt;
        const DateTime utc(utcTicks, DateTimeKind::Utc);
        // Without AdjustToUniversal the result is converted to local time, even when the text was
        // written in UTC.
        return HasStyle(styles, DateTimeStyles::AdjustToUniversal) ? utc : utc.ToLocalTime();
    }
    if (HasStyle(styles, DateTimeStyles::AssumeLocal)) {
        const DateTime local(wallTicks, DateTimeKind::Local);
        return HasStyle(styles, DateTimeStyles::AdjustToUniversal) ? local.ToUniversalTime() : local;
    }
    // With neither a zone nor an assume style, the clock reading is returned unshifted, and
    // AdjustToUniversal has no effect.
    return DateTime(wallTicks, DateTimeKind::Unspecified);
}

}  // namespace Engine
