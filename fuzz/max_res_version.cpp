// The "MaxResVersion.txt" text through the launcher's newest-version reader and the
// per-app-version cap. The first byte picks the cap for the app version (none, below 1000, 1000,
// or an arbitrary value from the next bytes) and whether the player is white-listed; the rest is
// the file. A version is read exactly when the text, trailing white space and line breaks gone,
// has a non-empty integer second field; the cap never raises the newest version and never
// applies to the white list. The same bytes then go through the launcher's handler of the answer
// (byte-order mark and UTF-8 first): it counts an update failure exactly when they hold no
// version, and nothing raises or quotes a secret on the way.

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
#include "EngineLauncher/ready.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/GameObject.h"
#include "fuzz/FuzzEnvironment.h"
#include "tests/EngineLauncher/ReadyLookupPeer.h"

namespace {

// The launcher counts an update failure with this line.
bool UpdateFailureLogged(const Fuzz::FuzzEnvironment& env) {
    const auto& log = env.Log();
    return std::any_of(log.begin(), log.end(), [](const Fuzz::FuzzEnvironment::LogLine& line) {
        return line.message.find("EngineLauncherRes: Update Resource Fail") != std::string::npos;
    });
}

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

    // The launcher is never woken, so what the handler starts next (the version list's fetch,
    // or the game load) is refused on the inactive object.
    const auto handler = [](std::string_view body) {
        auto* object = Engine::GameObject::Create("Launcher");
        object->SetActive(false);
        ReadyLookupPeer lookup(*object->AddComponent<ready>());
        lookup.ResVersion() = 1000;
        lookup.OnLoadSuitableResVersionSuccess(body);
        Engine::Object::Destroy(object);
    };
    const std::vector<std::string> secrets = Fuzz::SecretsNotOwnWords(env, text, handler);
    const std::vector<uint8_t> body(text.begin(), text.end());
    const std::optional<int> fromBody =
        Launcher::ReadMaxResVersion(CI::GetUTF8StringWithoutBom(std::span<const uint8_t>(body)).value_or(""));
    Fuzz::Check(UpdateFailureLogged(env) == !fromBody,
                "the handler's update failure disagrees with the version the body holds");
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLogged(secrets);
    return 0;
}
