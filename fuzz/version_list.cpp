// The version list `ResVersion<N>.xml` through the launcher's package lookup, for a current
// version picked by the first byte. The lookup either raises std::runtime_error (a document the
// XML reader refuses) or answers; a found package always has a plain file name, a refused name
// is never plain, and the reader resolves no entity (an entity reference stays as written). The
// launcher's handler of the answer agrees: it counts an update failure unless a package was found.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "EngineLauncher/VersionList.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/GameObject.h"
#include "fuzz/FuzzEnvironment.h"
#include "tests/EngineLauncher/ReadyLookupPeer.h"

namespace {

constexpr std::array<int, 5> kCurrentVersions = {1003, 1000, 0, -1, 2147483647};

// The launcher counts an update failure with this line.
bool UpdateFailureLogged(const Fuzz::FuzzEnvironment& env) {
    const auto& log = env.Log();
    return std::any_of(log.begin(), log.end(), [](const Fuzz::FuzzEnvironment::LogLine& line) {
        return line.message.find("EngineLauncherRes: Update Resource Fail") != std::string::npos;
    });
}

// The launcher's handler of the answer, on a launcher that is never woken: a list without the one
// package (or one the reader refuses) is an update failure; a found package of some size goes on
// to the download, which fails later, not here.
void CheckHandler(Fuzz::FuzzEnvironment& env, std::span<const uint8_t> document, int current, bool goesOn) {
    const auto handler = [current](std::string_view text) {
        auto* object = Engine::GameObject::Create("Launcher");
        object->SetActive(false);
        ReadyLookupPeer lookup(*object->AddComponent<ready>());
        lookup.OnLoadResVersionByStepUpdateSuccess(current, 1005, "https://cdn.test/ResVersion1005.xml",
                                                   text);
        Engine::Object::Destroy(object);
    };
    const std::string_view body(reinterpret_cast<const char*>(document.data()), document.size());
    const std::vector<std::string> secrets = Fuzz::SecretsNotOwnWords(env, body, handler);
    Fuzz::Check(UpdateFailureLogged(env) == !goesOn,
                "the handler's update failure disagrees with the lookup");
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLogged(secrets);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const int current = kCurrentVersions[data[0] % kCurrentVersions.size()];
    const std::span<const uint8_t> document(data + 1, size - 1);

    Launcher::ResPackageLookup lookup;
    bool refused = false;
    try {
        lookup = Launcher::FindResPackage(document, current);
    } catch (const std::runtime_error&) {
        refused = true;
    } catch (...) {
        Fuzz::Fail("the lookup raised something other than a parse error");
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLoggedFrom(Fuzz::AsText(data + 1, size - 1));
    CheckHandler(env, document, current,
                 !refused && lookup.result == Launcher::ResPackageLookup::Result::Found && lookup.size != 0);
    if (refused) return 0;
    using Result = Launcher::ResPackageLookup::Result;
    switch (lookup.result) {
        case Result::Found:
            Fuzz::Check(Launcher::IsPlainFileName(lookup.name),
                        "a package name that leaves its folder was accepted");
            Fuzz::Check(lookup.name.find('/') == std::string::npos &&
                            lookup.name.find('\\') == std::string::npos && lookup.name != "." &&
                            lookup.name != "..",
                        "a package name with a folder part was accepted");
            break;
        case Result::BadName:
            Fuzz::Check(!Launcher::IsPlainFileName(lookup.name), "a plain name was refused");
            break;
        case Result::NoAppName:
        case Result::NoMatch:
            Fuzz::Check(lookup.name.empty() && lookup.size == 0, "a package without an entry");
            break;
    }
    return 0;
}
