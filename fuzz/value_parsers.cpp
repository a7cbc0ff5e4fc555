// The forgiving value parsers of the client services (Utils::Get*), under a culture picked by
// the first byte. They never raise; the integer forms agree with one another; only the date
// parser may log, one line at most, with control characters escaped.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/CultureInfo.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "fuzz/FuzzEnvironment.h"

using ThirdParty::Extensions::Utils;

namespace {

// The invariant culture, comma-decimal cultures, and ones with other group separators.
constexpr std::array<std::string_view, 6> kCultures = {"", "en-US", "de-DE", "fr-FR", "ru-RU", "ja-JP"};

// The text split at "|", as the fields of a reply.
std::vector<std::string> Fields(std::string_view text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|', start)) {
        fields.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    fields.emplace_back(text.substr(start));
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    Fuzz::Check(Engine::CultureInfo::SetCurrentCulture(kCultures[data[0] % kCultures.size()]),
                "a known culture was refused");
    const int32_t index = static_cast<int8_t>(data[1]);
    const std::string_view text = Fuzz::AsText(data + 2, size - 2);

    const int32_t asInt = Utils::GetInt(text);
    const int64_t asLong = Utils::GetLong(text);
    const uint32_t asUInt = Utils::GetUInt(text);
    if (asInt != 0) Fuzz::Check(asLong == asInt, "GetInt and GetLong read the same text differently");
    if (asUInt != 0) Fuzz::Check(asLong == static_cast<int64_t>(asUInt), "GetUInt and GetLong disagree");
    (void)Utils::GetFloat(text);
    Fuzz::Check(Utils::GetBool(text) == !(text.empty() || text == "0"), "GetBool is not 'anything but 0'");

    const std::vector<std::string> fields = Fields(text);
    const bool inRange = index >= 0 && static_cast<size_t>(index) < fields.size();
    const std::string field = Utils::GetString(fields, index);
    Fuzz::Check(inRange ? field == fields[index] : field.empty(), "GetString picked the wrong field");
    Fuzz::Check(Utils::GetInt(fields, index) == (inRange ? Utils::GetInt(fields[index]) : 0),
                "the collection form of GetInt differs from the single form");
    (void)Utils::GetLong(fields, index);
    (void)Utils::GetFloat(fields, index);
    (void)Utils::GetBool(fields, index);

    Fuzz::Check(env.Log().empty(), "a number parser logged a line");
    const Engine::DateTime date = Utils::GetDateTime(text);
    (void)Utils::GetTimeStamp(date);
    Fuzz::Check(env.Log().size() <= 1, "the date parser logged more than one line");
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
