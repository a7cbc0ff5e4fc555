// Format strings in the engine's C#-style formatter, under a culture picked by the first byte:
// the rest is a composite format applied to one argument of every kind, and also a specifier
// for each argument on its own. The only error is FormatException; a valid UTF-8 format gives
// valid UTF-8 text.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/StringFormat.h"
#include "Platform/Engine/Utf8.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

constexpr std::array<std::string_view, 5> kCultures = {"", "de-DE", "fr-FR", "ru-RU", "en-US"};

const std::array<Engine::FormatArg, 14>& Arguments() {
    static const std::array<Engine::FormatArg, 14> arguments = {
        Engine::FormatArg(int32_t{-1234567}),
        Engine::FormatArg(std::numeric_limits<int64_t>::min()),
        Engine::FormatArg(std::numeric_limits<uint64_t>::max()),
        Engine::FormatArg(uint8_t{200}),
        Engine::FormatArg(3.14159265358979),
        Engine::FormatArg(-0.0),
        Engine::FormatArg(1e300),
        Engine::FormatArg(std::numeric_limits<double>::quiet_NaN()),
        Engine::FormatArg(0.004f * 100),
        Engine::FormatArg("text \xF0\x9F\x98\x80"),
        Engine::FormatArg(true),
        Engine::FormatArg(nullptr),
        Engine::FormatArg(Engine::DateTime(2024, 5, 1, 10, 0, 0)),
        Engine::FormatArg(Engine::TimeSpan(1234567890123)),
    };
    return arguments;
}

void CheckOutput(const std::string& output, std::string_view format) {
    if (Engine::Utf8::IsValid(format))
        Fuzz::Check(Engine::Utf8::IsValid(output), "the output is not valid UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Fuzz::FuzzEnvironment::Once();
    const Engine::CultureInfo* culture =
        Engine::CultureInfo::GetCulture(kCultures[data[0] % kCultures.size()]);
    Fuzz::Check(culture != nullptr, "a known culture is missing");
    const std::string_view format = Fuzz::AsText(data + 1, size - 1);

    try {
        CheckOutput(Engine::StringFormat::Format(*culture, format, Arguments()), format);
    } catch (const Engine::FormatException&) {
    }
    for (const Engine::FormatArg& argument : Arguments()) {
        try {
            CheckOutput(Engine::StringFormat::ToString(argument, format, *culture), format);
        } catch (const Engine::FormatException&) {
        }
    }
    return 0;
}
