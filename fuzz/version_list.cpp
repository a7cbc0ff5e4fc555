// The version list `ResVersion<N>.xml` through the launcher's package lookup, for a current
// version picked by the first byte. The lookup either raises std::runtime_error (a document the
// XML reader refuses) or answers; a found package always has a plain file name, a refused name
// is never plain, and the reader resolves no entity (an entity reference stays as written). The
// resource version lookup's handler of the answer agrees: it reports an update failure unless a
// package was found, and hands a found package on with its name and size.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "EngineLauncher/ResVersionLookup.h"
#include "EngineLauncher/VersionList.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

constexpr std::array<int, 5> kCurrentVersions = {1003, 1000, 0, -1, 2147483647};

// The lookup's host, never woken.
class Host : public Engine::MonoBehaviour {};

// Where the handler's answer went.
struct Outcome {
    int failed = 0;
    int upToDate = 0;
    std::vector<std::tuple<int, std::string, int>> found;
};

// The lookup's handler of the answer: a list without the one package (or one the reader
// refuses) is an update failure; a found package goes to the size prompt with its name and size,
// for the version the list was fetched for.
void CheckHandler(Fuzz::FuzzEnvironment& env, std::span<const uint8_t> document, int current,
                  const std::optional<Launcher::ResPackageLookup>& found) {
    Outcome outcome;
    const auto handler = [current, &outcome](std::string_view text) {
        outcome = {};
        auto* object = Engine::GameObject::Create("Launcher");
        object->SetActive(false);
        ResVersionLookup lookup(
            *object->AddComponent<Host>(),
            {.updateURL = [] { return std::string("https://cdn.test/Res"); },
             .resVersion = [current] { return current; },
             .capFacts = [] { return ResVersionLookup::CapFacts{}; },
             .failed = [&outcome] { ++outcome.failed; },
             .upToDate = [&outcome] { ++outcome.upToDate; },
             .found = [&outcome](int version, const std::string& name,
                                 int size) { outcome.found.emplace_back(version, name, size); }});
        lookup.OnLoadResVersionByStepUpdateSuccess(current, 1005, "https://cdn.test/ResVersion1005.xml",
                                                   std::vector<uint8_t>(text.begin(), text.end()));
        Engine::Object::Destroy(object);
    };
    const std::string_view body(reinterpret_cast<const char*>(document.data()), document.size());
    const std::vector<std::string> secrets = Fuzz::SecretsNotOwnWords(env, body, handler);
    Fuzz::Check(outcome.failed == (found ? 0 : 1), "the handler's update failure disagrees with the lookup");
    Fuzz::Check(outcome.upToDate == 0, "the handler took a version list for an up-to-date device");
    Fuzz::Check(found ? outcome.found ==
                            std::vector<std::tuple<int, std::string, int>>{{1005, found->name, found->size}}
                      : outcome.found.empty(),
                "the handler's package differs from the lookup's");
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
                 !refused && lookup.result == Launcher::ResPackageLookup::Result::Found
                     ? std::optional<Launcher::ResPackageLookup>(lookup)
                     : std::nullopt);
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
