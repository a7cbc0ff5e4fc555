// The remote configuration document, read the way the launcher's document handler reads it: the
// body decoded as UTF-8, parsed by the light JSON reader and read into the staging record, for a
// platform and a channel answer picked by the first two bytes (the channel query may raise).
// The read never raises, always ends with a result code, keeps a configuration only on code 0,
// refuses nesting beyond the cap (so nothing recurses with the input's depth) and logs no control
// characters. The same body then goes through the configuration fetch's document handler itself,
// on a host that is never woken: it raises nothing into the player, quotes no secret, and ends in
// the retry tip's failure exactly when the read gives a code, or keeps the configuration.

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLauncher/ConfFetch.h"
#include "EngineLauncher/LightJson.h"
#include "EngineLauncher/RemoteConf.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/JsonReader.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Utf8.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

constexpr std::array<int, 5> kPlatforms = {0, 100, 700, 800, 500};
// nullptr: the query raises; "absent": it answers no name.
constexpr std::array<const char*, 6> kChannels = {nullptr, "absent", "", "taptap", "huawei", "store-x"};

// The fetch's host: a bare component, never woken.
class FetchHost final : public Engine::MonoBehaviour {};

// What the fetch handed its owner.
struct Outcome {
    int kept = 0;
    int done = 0;
    int failed = 0;
    int errCode = 0;
};

// The fetch's document handler on the body, on a fresh host that is never woken; the log holds
// what it wrote.
Outcome RunHandler(Fuzz::FuzzEnvironment& env, int platform, std::string_view body) {
    Outcome outcome;
    auto* object = Engine::GameObject::Create("Launcher");
    object->SetActive(false);
    auto* host = object->AddComponent<FetchHost>();
    ConfFetch fetch(*host, {.hideTip = [] {},
                            .showLoading = [](int) {},
                            .hideLoading = [] {},
                            .osDir = [] { return std::string("Android"); },
                            .appVersion = [] { return std::string("1.0.0"); },
                            .clientAddress = [](const std::string&) {},
                            .keep = [&outcome](RemoteConf) { ++outcome.kept; },
                            .done = [&outcome] { ++outcome.done; },
                            .failed =
                                [&outcome](int errCode) {
                                    ++outcome.failed;
                                    outcome.errCode = errCode;
                                }});
    env.ClearLog();
    fetch.OnLoadConfData(platform, std::vector<uint8_t>(body.begin(), body.end()), Engine::DateTime::Now());
    Engine::Object::Destroy(object);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const int platform = kPlatforms[data[0] % kPlatforms.size()];
    const char* channel = kChannels[data[1] % kChannels.size()];
    const RemoteConf::ChannelQuery query = [channel]() -> std::optional<std::string> {
        if (channel == nullptr) throw std::runtime_error("channel query failed");
        if (std::string_view(channel) == "absent") return std::nullopt;
        return std::string(channel);
    };
    const std::string text = Engine::Utf8::Decode(Fuzz::AsText(data + 2, size - 2));

    RemoteConf conf;
    try {
        conf = RemoteConf::Read(text, platform, query);
    } catch (...) {
        Fuzz::Fail("the configuration read let an exception out");
    }
    // The result code is set on every road: the code read, or the unreadable mark.
    Fuzz::Check(conf.ip.has_value() || conf.errCode == RemoteConf::kUnreadable,
                "a result code without a code member");
    Fuzz::Check(!conf.hasCfg || conf.errCode == 0, "a configuration kept with a failure code");
    Fuzz::Check(!conf.fullPlatformChannel || (platform == 700 && !conf.fullPlatformChannel->empty()),
                "a full platform code due off platform 700");

    const std::optional<LightJson> document = LightJson::Parse(text);
    if (document) Fuzz::Check(document->Depth() <= LightJson::kMaxDepth, "a document deeper than the cap");
    if (Engine::JsonReader::FindTooDeep(text, LightJson::kMaxDepth)) {
        Fuzz::Check(!document && conf.errCode == RemoteConf::kUnreadable,
                    "a document beyond the cap was read");
    }
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoExceptionLogged();
    env.CheckNoSecretLoggedFrom(text);

    const std::string_view body = Fuzz::AsText(data + 2, size - 2);
    const std::vector<std::string> secrets = Fuzz::SecretsNotOwnWords(
        env, body, [&env, platform](std::string_view text) { RunHandler(env, platform, text); });
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoExceptionLogged();
    env.CheckNoSecretLogged(secrets);
    // Off platform 700 the channel is never asked, so the handler's read is the one above.
    if (platform != 700) {
        const Outcome outcome = RunHandler(env, platform, body);
        const auto& log = env.Log();
        const bool failed =
            std::any_of(log.begin(), log.end(), [](const Fuzz::FuzzEnvironment::LogLine& line) {
                return line.message.find("LoadConf Error By Code Error") != std::string::npos;
            });
        Fuzz::Check(failed == (conf.errCode != 0), "the handler's failure disagrees with the read's code");
        Fuzz::Check(outcome.failed + outcome.done == 1, "the handler did not end in exactly one outcome");
        Fuzz::Check((outcome.failed == 1) == (conf.errCode != 0), "the retry tip disagrees with the read's code");
        Fuzz::Check(outcome.kept == (conf.errCode == 0 && conf.hasCfg ? 1 : 0),
                    "the handler kept a configuration the read did not give");
    }
    return 0;
}
