/*
 * Turns loosely formed text into typed values, falling back to a default where the text is absent
 * or unusable. The indexed number and flag readers look their element up first and hand its text
 * to the single-value readers, so both obey the same parsing rules. The date reader and the
 * packed-reply reader use those integer readers too, so a bad number inside them becomes 0 instead
 * of stopping the read. No state is kept between calls.
 */
#include "ThirdParty/Wrapper/Utils.h"

#include <exception>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/TextUtil.h"
#include "Platform/Engine/Utf8.h"
#include "Platform/Java/AndroidJavaClass.h"
#include "ThirdParty/Wrapper/LogUtils.h"

namespace ThirdParty::Extensions {

namespace {

// The element at `index` when the collection is present and holds it.
const std::string* ElementAt(const Utils::Texts& values, int32_t index) {
    if (!values || index < 0 || static_cast<size_t>(index) >= values->size()) return nullptr;
    // Points into the caller's collection, so the result is good only while that collection lives
    // unchanged. nullptr marks a missing element, which differs from a present but empty one.
    return &(*values)[static_cast<size_t>(index)];
}

// Splits at every occurrence of `separator`, keeping empty pieces.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // The rest after the last separator is a piece even when empty, so the result has at
            // least one piece: "a//b" gives "a", "", "b". The pieces are views into `text` and
            // must not outlive it.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

uint32_t Utils::GetUInt(Text vaule) {
    // A failed parse and a real zero look the same to the caller: "-1" and "4294967296" both give
    // 0.
    return vaule ? Engine::CultureInfo::TryParseUInt32(*vaule).value_or(0) : 0;
}

int32_t Utils::GetInt(Text vaule) {
    return vaule ? Engine::CultureInfo::TryParseInt32(*vaule).value_or(0) : 0;
}

int64_t Utils::GetLong(Text vaule) {
    return vaule ? Engine::CultureInfo::TryParseInt64(*vaule).value_or(0) : 0;
}

float Utils::GetFloat(Text vaule) {
    return vaule ? Engine::CultureInfo::TryParseSingle(*vaule).value_or(0.0f) : 0.0f;
}

// No number is parsed here, so "00", " 0" and "false" all count as true.
bool Utils::GetBool(Text vaule) { return vaule && !vaule->empty() && *vaule != "0"; }

std::string Utils::GetString(Texts vaule, int32_t index) {
    const std::string* element = ElementAt(vaule, index);
    return element != nullptr ? *element : std::string();
}

int32_t Utils::GetInt(Texts vaule, int32_t index) {
    const std::string* element = ElementAt(vaule, index);
    return element != nullptr ? GetInt(Text(*element)) : 0;
}

int64_t Utils::GetLong(Texts vaule, int32_t index) {
    const std::string* element = ElementAt(vaule, index);
    return element != nullptr ? GetLong(Text(*element)) : 0;
}

float Utils::GetFloat(Texts vaule, int32_t index) {
    const std::string* element = ElementAt(vaule, index);
    return element != nullptr ? GetFloat(Text(*element)) : 0.0f;
}

bool Utils::GetBool(Texts vaule, int32_t index) {
    const std::string* element = ElementAt(vaule, index);
    return element != nullptr && GetBool(Text(*element));
}

Engine::DateTime Utils::GetDateTime(Text vaule) {
    if (!vaule || vaule->empty()) return Engine::DateTime::Now();
    const std::vector<std::string_view> parts = Split(*vaule, ' ');
    int year = 0, month = 0, day = 0;
    // parts[0] exists because Split never returns an empty vector. Pieces after the third are
    // ignored.
    if (const auto date = Split(parts[0], '/'); date.size() >= 3) {
        year = GetInt(Text(date[0]));
        month = GetInt(Text(date[1]));
        day = GetInt(Text(date[2]));
    }
    int hour = 0, minute = 0, second = 0;
    // A missing time, or one with fewer than three pieces such as "6:7", leaves midnight. Two
    // spaces after the date do the same, because parts[1] is then the empty piece between them.
    if (parts.size() >= 2) {
        if (const auto time = Split(parts[1], ':'); time.size() >= 3) {
            hour = GetInt(Text(time[0]));
            minute = GetInt(Text(time[1]));
            second = GetInt(Text(time[2]));
        }
    }
    try {
        return Engine::DateTime(year, month, day, hour, minute, second);
    } catch (const std::exception& error) {
        LogUtils::LogException("CallJava " + Engine::LogText::Escape(error.what()));
    }
    return Engine::DateTime::Now();
}

int32_t Utils::GetTimeStamp(const Engine::DateTime& date) {
    // The epoch below is in UTC, so a value of another kind is converted first; otherwise the
    // local offset would end up in the stamp.
    const Engine::DateTime utc = date.Kind() == Engine::DateTimeKind::Utc ? date : date.ToUniversalTime();
    // As an example of the narrowing below, 2147483648 seconds is 0x80000000, which comes back as
    // -2147483648.
    const int64_t seconds =
        (utc.Ticks() - Engine::DateTime::UnixEpochTicks) / Engine::TimeSpan::TicksPerSecond;
    // The stamp is a 32-bit field on the wire; the high bits are dropped on purpose.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds) & 0xFFFFFFFFu));
}

std::vector<std::string> Utils::UnPackageParam(Text strParam) {
    constexpr size_t kCountWidth = 2;
    constexpr size_t kLengthWidth = 4;
    std::vector<std::string> fields;
    if (!strParam) return fields;
    // Counts and lengths are in UTF-16 code units, so the text is cut in that form; each piece
    // goes back to UTF-8 on its own, which turns a split surrogate pair into U+FFFD.
    const std::u16string units = Engine::Utf8::ToUtf16(*strParam);
    if (units.size() < kCountWidth) return fields;
    const std::u16string_view view(units);
    const auto number = [&view](size_t start, size_t width) {
        // The temporary UTF-8 string lives until the end of this full expression, so the view
        // handed to GetUInt stays valid during the parse.
        return GetUInt(Text(Engine::Utf8::FromUtf16(view.substr(start, width))));
    };

    const uint32_t count = number(0, kCountWidth);
    size_t position = kCountWidth;
    // For "0200010" + "0003abc" the count is 2: the length at 2 is 1, the field at 6 is "0", the
    // next length at 7 is 3, and the field at 11 is "abc".
    while (fields.size() < count) {
        // `position` moves forward only after a size check, so it never passes the end and this
        // unsigned subtraction cannot wrap. Breaking out keeps the fields already read.
        if (units.size() - position < kLengthWidth) break;
        // A length that does not parse reads as 0, so it adds an empty field and reading goes on
        // after its four characters.
        const uint32_t length = number(position, kLengthWidth);
        position += kLengthWidth;
        if (units.size() - position < length) break;
        fields.push_back(Engine::Utf8::FromUtf16(view.substr(position, length)));
        position += length;
    }
    return fields;
}

std::string Utils::GetDeviceName() {
    try {
        std::optional<std::string> manufacturer;
        std::optional<std::string> model;
        {
            Java::AndroidJavaClass build(kBuildClass);
            manufacturer = build.GetStatic<std::optional<std::string>>(kManufacturerField);
            model = build.GetStatic<std::optional<std::string>>(kModelField);
        }
        // Trimming removes the joining space when one field is absent. If both are absent the
        // result is empty; the fallback below is reached only through an exception.
        return std::string(Engine::TextUtil::Trim(manufacturer.value_or("") + " " + model.value_or("")));
    } catch (const std::exception&) {
        return Engine::Application::deviceModel();
    }
}

}  // namespace ThirdParty::Extensions
