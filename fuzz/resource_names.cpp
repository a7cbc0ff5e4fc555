// Asset names from outside (version lists, settings, replies) looked up in the resources
// folder. Whatever the name, a lookup reads nothing from outside the folder (not through "..",
// absolute names, or links that point out), never raises, and logs the name with its control
// characters escaped. The first byte picks text or settings assets.

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Engine/Resources.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

constexpr std::string_view kOutsideText = "outside-the-resources-folder";

void PlantFiles(const Fuzz::FuzzEnvironment& env) {
    const std::filesystem::path& resources = env.ResourcesPath();
    const std::filesystem::path outside = env.Root() / "outside";
    Fuzz::WriteFile(resources / "inside.txt", "inside");
    Fuzz::WriteFile(resources / "folder" / "settings.json", R"({"inside":true})");
    Fuzz::WriteFile(outside / "secret.txt", kOutsideText);
    Fuzz::WriteFile(outside / "secret.json", R"({"outside":true})");
    // A sibling whose name starts like the resources folder's, for prefix comparisons.
    Fuzz::WriteFile(env.Root() / "resources-sibling" / "secret.txt", kOutsideText);
    Fuzz::WriteFile(env.Root() / "resources-sibling" / "secret.json", R"({"outside":true})");
    std::error_code ignored;
    std::filesystem::create_symlink(outside / "secret.txt", resources / "linked.txt", ignored);
    std::filesystem::create_symlink(outside / "secret.json", resources / "linked.json", ignored);
    std::filesystem::create_directory_symlink(outside, resources / "out", ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    PlantFiles(env);
    const std::string_view name = Fuzz::AsText(data + 1, size - 1);

    if (data[0] % 2 == 0) {
        std::shared_ptr<Engine::TextAsset> asset = Engine::Resources::Load<Engine::TextAsset>(name);
        if (asset)
            Fuzz::Check(asset->text() != kOutsideText, "a text asset was read from outside the folder");
    } else {
        std::shared_ptr<Engine::SettingsAsset> asset = Engine::Resources::Load<Engine::SettingsAsset>(name);
        if (asset) {
            Fuzz::Check(!asset->data().contains("outside"),
                        "a settings asset was read from outside the folder");
        }
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
