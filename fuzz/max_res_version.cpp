// The "MaxResVersion.txt" text through the launcher's newest-version reader and the
// per-app-version cap. The first byte picks the cap for the app version (none, below 1000, 1000,
// or an arbitrary value from the next bytes) and whether the player is white-listed; the rest is
// the file. A version is read exactly when the text, trailing white space and line breaks gone,
// has a non-empty integer second field; the cap never raises the newest version and never
// applies to the white list. The same bytes then go through the lookup's handler of the answer
// (byte-order mark and UTF-8 first): it reports an update failure exactly when they hold no
// version and an up-to-date device exactly when the version is not above the local one, and
// nothing raises or quotes a secret on the way.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/MaxResVersion.h"
#include "EngineLauncher/ResVersionLookup.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

// The lookup's host, never woken: the version list's fetch the handler starts is refused on it.
class Host : public Engine::MonoBehaviour {};

// Where the handler's answer went.
struct Outcome {
    int failed = 0;
    int upToDate = 0;
    int found = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const uint8_t mode = data[0];
    int32_t arbitrary = 0;
    std::memcpy(&arbitrary, data + 1, sizeof(arbitrary));
    const std::string_view text = Fuzz::AsText(data + 5, size - 5);

    std::optional<int> newest;
    try {
        newest = Launcher::ReadMaxResVersion(text);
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
    const int capped = Launcher::CapResVersion(server, caps, "1.2.3", whiteListed);
    Fuzz::Check(capped <= server, "the cap raised the newest version");
    Fuzz::Check(capped == server || (!whiteListed && capped >= 1000 && capped == caps["1.2.3"]),
                "the version after the cap is neither the newest nor the cap");
    Fuzz::Check(Launcher::CapResVersion(server, caps, "1.2.4", false) == server,
                "a cap of another app version applied");

    // The local version is 1000 and no cap applies; each run of the handler records afresh.
    Outcome outcome;
    const auto handler = [&outcome](std::string_view body) {
        outcome = {};
        auto* object = Engine::GameObject::Create("Launcher");
        object->SetActive(false);
        ResVersionLookup lookup(*object->AddComponent<Host>(),
                                {.updateURL = [] { return std::string("https://cdn.test/Res"); },
                                 .resVersion = [] { return 1000; },
                                 .capFacts =
                                     [] {
                                         return ResVersionLookup::CapFacts{{}, "1.2.3", false};
                                     },
                                 .failed = [&outcome] { ++outcome.failed; },
                                 .upToDate = [&outcome] { ++outcome.upToDate; },
                                 .found = [&outcome](int, const std::string&, int) { ++outcome.found; }});
        lookup.OnLoadSuitableResVersionSuccess(std::vector<uint8_t>(body.begin(), body.end()));
        Engine::Object::Destroy(object);
    };
    const std::vector<std::string> secrets = Fuzz::SecretsNotOwnWords(env, text, handler);
    const std::vector<uint8_t> body(text.begin(), text.end());
    const std::optional<int> fromBody =
        Launcher::ReadMaxResVersion(CI::GetUTF8StringWithoutBom(std::span<const uint8_t>(body)).value_or(""));
    Fuzz::Check(outcome.failed == (fromBody ? 0 : 1),
                "the handler's update failure disagrees with the version the body holds");
    Fuzz::Check(outcome.upToDate == (fromBody && *fromBody <= 1000 ? 1 : 0),
                "the handler's up-to-date answer disagrees with the version the body holds");
    Fuzz::Check(outcome.found == 0, "the handler found a package without the version list");
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLogged(secrets);
    return 0;
}
