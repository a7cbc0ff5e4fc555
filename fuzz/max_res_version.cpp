// The "MaxResVersion.txt" text through the launcher's newest-version reader and the
// per-app-version cap. The first byte picks the cap for the app version (none, below 1000, 1000,
// or an arbitrary value from the next bytes) and whether the player is white-listed; the rest is
// the file. A version is read exactly when the text, trailing white space and line breaks gone,
// has a non-empty integer second field; the cap never raises the newest version and never
// applies to the white list.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/CultureInfo.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    const uint8_t mode = data[0];
    int32_t arbitrary = 0;
    std::memcpy(&arbitrary, data + 1, sizeof(arbitrary));
    const std::string_view text = Fuzz::AsText(data + 5, size - 5);

    std::optional<int> newest;
    try {
        newest = ready::ReadMaxResVersion(text);
    } catch (...) {
        Fuzz::Fail("the newest-version reader raised");
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLoggedFrom(text);

    // The same rule, written the long way: trim, drop line breaks, take field 2.
    std::string_view trimmed = text;
    while (!trimmed.empty() && std::strchr(" \t\n\v\f\r", trimmed.back()) != nullptr &&
           trimmed.back() != '\0') {
        trimmed.remove_suffix(1);
    }
    std::string joined;
    for (char c : trimmed) {
        if (c != '\r' && c != '\n') joined += c;
    }
    std::optional<int> expected;
    const size_t comma = joined.find(',');
    if (comma != std::string::npos) {
        std::string field = joined.substr(comma + 1);
        field = field.substr(0, field.find(','));
        if (!field.empty()) expected = Engine::CultureInfo::TryParseInt32(field);
    }
    Fuzz::Check(newest == expected, "the newest version differs from the file's second field");
    if (newest)
        Fuzz::Check(text.find(',') != std::string_view::npos, "a version read from a text without fields");

    const int server = newest.value_or(1005);
    std::unordered_map<std::string, int> caps;
    switch (mode % 4) {
        case 0:
            break;
        case 1:
            caps["1.2.3"] = 999;
            break;
        case 2:
            caps["1.2.3"] = 1000;
            break;
        default:
            caps["1.2.3"] = arbitrary;
            break;
    }
    const bool whiteListed = (mode & 0x80) != 0;
    const int capped = ready::CapResVersion(server, caps, "1.2.3", whiteListed);
    Fuzz::Check(capped <= server, "the cap raised the newest version");
    Fuzz::Check(capped == server || (!whiteListed && capped >= 1000 && capped == caps["1.2.3"]),
                "the version after the cap is neither the newest nor the cap");
    Fuzz::Check(ready::CapResVersion(server, caps, "1.2.4", false) == server,
                "a cap of another app version applied");
    return 0;
}
