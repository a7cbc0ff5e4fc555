// The version list `ResVersion<N>.xml` through the launcher's package lookup, for a current
// version picked by the first byte. The lookup either raises std::runtime_error (a document the
// XML reader refuses) or answers; a found package always has a plain file name, a refused name
// is never plain, and the reader resolves no entity (an entity reference stays as written).

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "EngineLauncher/ready.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

constexpr std::array<int, 5> kCurrentVersions = {1003, 1000, 0, -1, 2147483647};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    const int current = kCurrentVersions[data[0] % kCurrentVersions.size()];
    const std::span<const uint8_t> document(data + 1, size - 1);

    ready::ResPackageLookup lookup;
    bool refused = false;
    try {
        lookup = ready::FindResPackage(document, current);
    } catch (const std::runtime_error&) {
        refused = true;
    } catch (...) {
        Fuzz::Fail("the lookup raised something other than a parse error");
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLoggedFrom(Fuzz::AsText(data + 1, size - 1));
    if (refused) return 0;
    using Result = ready::ResPackageLookup::Result;
    switch (lookup.result) {
        case Result::Found:
            Fuzz::Check(ready::IsPlainFileName(lookup.name),
                        "a package name that leaves its folder was accepted");
            Fuzz::Check(lookup.name.find('/') == std::string::npos &&
                            lookup.name.find('\\') == std::string::npos && lookup.name != "." &&
                            lookup.name != "..",
                        "a package name with a folder part was accepted");
            break;
        case Result::BadName:
            Fuzz::Check(!ready::IsPlainFileName(lookup.name), "a plain name was refused");
            break;
        case Result::NoAppName:
        case Result::NoMatch:
            Fuzz::Check(lookup.name.empty() && lookup.size == 0, "a package without an entry");
            break;
    }
    return 0;
}
