/*
 * Reads the three HTTP date forms and writes the first of them. Parse trims the text and offers it
 * to one parser per form, each working through its own Cursor from the start. The parsers check
 * only the layout and fill a Fields; DateTime::TryCreate then checks the ranges and builds a UTC
 * value. Format goes the other way, using the same name tables.
 */
#include "Platform/Engine/HttpDate.h"

#include <array>

#include <fmt/format.h>

#include "Platform/Engine/TextUtil.h"

namespace Engine {

namespace {

// The order must match the DayOfWeek values, Sunday = 0, because Format uses them as the index.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
// Indexes start at 0 for January, so the parsers add 1 to get a month number and Format subtracts
// 1.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads a text from left to right. A read that fails leaves the position where it was, and pos_
// never passes the end, so the substr calls cannot throw. Matching is case-sensitive. The text is
// only viewed and must outlive the cursor.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    bool Literal(std::string_view expected) {
        if (text_.substr(pos_).substr(0, expected.size()) != expected) return false;
        pos_ += expected.size();
        return true;
    }
    // Exactly `count` digits.
    std::optional<int> Digits(size_t count) {
        // The subtraction cannot wrap, since pos_ is at most the size.
        if (text_.size() - pos_ < count) return std::nullopt;
        int value = 0;
        for (size_t i = 0; i < count; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos_ += count;
        return value;
    }
    // One of the names, matched whole (the longest of them that fits, so "Sunday" is not "Sun").
    template <size_t N>
    std::optional<int> Name(const std::array<std::string_view, N>& names) {
        for (size_t i = 0; i < N; ++i) {
            const std::string_view rest = text_.substr(pos_);
            if (rest.starts_with(names[i])) {
                const size_t end = pos_ + names[i].size();
                // A letter right after the name means a longer word, so "Sept" does not match
                // "Sep".
                if (end < text_.size() && IsLetter(text_[end])) continue;
                pos_ = end;
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }

private:
    static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

    std::string_view text_;
    size_t pos_ = 0;
};

struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Each part needs two digits, so "8:49:37" fails. Ranges are not tested here: "25:00:00" passes
// and is turned down later by TryCreate. The fields are written only once the whole time has
// matched.
bool TimeOfDay(Cursor& cursor, Fields& fields) {
    const std::optional<int> hour = cursor.Digits(2);
    if (!hour || !cursor.Literal(":")) return false;
    const std::optional<int> minute = cursor.Digits(2);
    if (!minute || !cursor.Literal(":")) return false;
    const std::optional<int> second = cursor.Digits(2);
    if (!second) return false;
    fields.hour = *hour;
    fields.minute = *minute;
    fields.second = *second;
    return true;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<Fields> ImfFixdate(std::string_view text) {
    Cursor cursor(text);
    Fields fields;
    // The day name must be one of the table's, but it is not compared with the date.
    if (!cursor.Name(kDays) || !cursor.Literal(", ")) return std::nullopt;
    const std::optional<int> day = cursor.Digits(2);
    if (!day || !cursor.Literal(" ")) return std::nullopt;
    const std::optional<int> month = cursor.Name(kMonths);
    if (!month || !cursor.Literal(" ")) return std::nullopt;
    const std::optional<int> year = cursor.Digits(4);
    // The order of these tests is the order of the text, as each one consumes its part.
    if (!year || !cursor.Literal(" ") || !TimeOfDay(cursor, fields) || !cursor.Literal(" GMT") || !cursor.AtEnd()) {
        return std::nullopt;
    }
    fields.day = *day;
    fields.month = *month + 1;
    fields.year = *year;
    return fields;
}

// "Sunday, 06-Nov-94 08:49:37 GMT"
std::optional<Fields> Rfc850Date(std::string_view text) {
    Cursor cursor(text);
    Fields fields;
    if (!cursor.Name(kLongDays) || !cursor.Literal(", ")) return std::nullopt;
    const std::optional<int> day = cursor.Digits(2);
    if (!day || !cursor.Literal("-")) return std::nullopt;
    const std::optional<int> month = cursor.Name(kMonths);
    if (!month || !cursor.Literal("-")) return std::nullopt;
    const std::optional<int> shortYear = cursor.Digits(2);
    if (!shortYear || !cursor.Literal(" ") || !TimeOfDay(cursor, fields) || !cursor.Literal(" GMT") ||
        !cursor.AtEnd()) {
        return std::nullopt;
    }
    // The year with these last two digits that is at most 50 years ahead of now.
    const int current = DateTime::UtcNow().Year();
    // Starts in the current century and shifts by at most one, giving a year from current - 49 to
    // current + 50. In 2024, "74" stays 2074, while "94" gives 2094, which is past 2074 and
    // becomes 1994. In 2060, "05" gives 2005, which is not above 2010 and becomes 2105.
    int year = current / 100 * 100 + *shortYear;
    if (year > current + 50) {
        year -= 100;
    } else if (year <= current - 50) {
        year += 100;
    }
    fields.day = *day;
    fields.month = *month + 1;
    fields.year = year;
    return fields;
}

// "Sun Nov  6 08:49:37 1994"
std::optional<Fields> AsctimeDate(std::string_view text) {
    Cursor cursor(text);
    Fields fields;
    if (!cursor.Name(kDays) || !cursor.Literal(" ")) return std::nullopt;
    const std::optional<int> month = cursor.Name(kMonths);
    if (!month || !cursor.Literal(" ")) return std::nullopt;
    // A one-digit day is padded with a second space: in "Nov  6" that space is consumed and one
    // digit read, in "Nov 16" two digits are read.
    std::optional<int> day = cursor.Literal(" ") ? cursor.Digits(1) : cursor.Digits(2);
    if (!day || !cursor.Literal(" ") || !TimeOfDay(cursor, fields) || !cursor.Literal(" ")) return std::nullopt;
    const std::optional<int> year = cursor.Digits(4);
    if (!year || !cursor.AtEnd()) return std::nullopt;
    fields.day = *day;
    fields.month = *month + 1;
    fields.year = *year;
    return fields;
}

}  // namespace

std::optional<DateTime> HttpDate::Parse(std::string_view text) {
    // Header values are padded with spaces and tabs only.
    text = TextUtil::Trim(text, TextUtil::IsBlank);
    // At most one form can fit, because they already differ after the day name: "Sun,", "Sunday,"
    // and "Sun ".
    std::optional<Fields> fields = ImfFixdate(text);
    if (!fields) fields = Rfc850Date(text);
    if (!fields) fields = AsctimeDate(text);
    if (!fields) return std::nullopt;
    // Impossible values such as 30 Feb or second 60 give nullopt here.
    return DateTime::TryCreate(fields->year, fields->month, fields->day, fields->hour, fields->minute,
                               fields->second, 0, DateTimeKind::Utc);
}

std::string HttpDate::Format(const DateTime& value) {
    // Every part is taken from the converted value, so the day and its name shift with the hour:
    // 02:00 on a Monday at +08:00 is written as Sunday 18:00 GMT.
    const DateTime utc = value.ToUniversalTime();
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[static_cast<int>(utc.DayOfWeek())], utc.Day(),
                       kMonths[utc.Month() - 1], utc.Year(), utc.Hour(), utc.Minute(), utc.Second());
}

}  // namespace Engine
