// The built-in version text and Update.ver through the launcher's local-version check: the input
// up to its first NUL byte is the built-in text, the rest the file (the whole input serves as
// both when it has no NUL). The check never raises; it keeps the version folder exactly when the
// file names this app version with at least two fields, and deletes it otherwise.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "EngineLauncher/VersionText.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Resources.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string_view input = Fuzz::AsText(data, size);
    const size_t nul = input.find('\0');
    const std::string_view builtIn = input.substr(0, nul);
    const std::string_view file = nul == std::string_view::npos ? input : input.substr(nul + 1);

    Fuzz::WriteFile(env.ResourcesPath() / "Version.txt", builtIn);
    const std::filesystem::path versionDir = env.PersistentDataPath() / "Version";
    Fuzz::WriteFile(versionDir / "Update.ver", file);
    Fuzz::WriteFile(versionDir / "eg1.bin", "game");

    auto* object = Engine::GameObject::Create("Launcher");
    object->SetActive(false);
    auto* launcher = object->AddComponent<ready>();
    launcher->assetVersion = Engine::Resources::Load<Engine::TextAsset>("Version").get();
    launcher->InitAndCheckResVersion();

    const std::optional<int> fromFile = Launcher::ReadUpdateVer(file, Engine::Application::version());
    const std::optional<int> fromText = Launcher::ReadBuiltInResVersion(builtIn);
    const int expected = fromFile ? *fromFile : fromText.value_or(1000);
    Fuzz::Check(launcher->GetResVersion() == expected, "the resource version is not the one the texts give");
    Fuzz::Check(std::filesystem::exists(versionDir) == fromFile.has_value(),
                "the version folder was kept or deleted against the file's verdict");
    env.CheckNoExceptionLogged();
    env.CheckNoSecretLoggedFrom(input);
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
