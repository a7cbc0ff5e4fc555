// Game-assembly loading and hand-over.
#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/GameFiles.h"
#include "EngineLauncher/GameModule.h"
#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/GameDllScrambler.h"
#include "Platform/StreamingAssets/Reader.h"
#include "Platform/StreamingAssets/RelativePath.h"
#include "Platform/UIKit/UIRoot.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;
using namespace StringKeys;

namespace fs = std::filesystem;

namespace {

constexpr const char* kMetadataFile = "tp1.bin";
constexpr const char* kGameFile = "eg1.bin";

}  // namespace

// ---- File reads ---------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> ready::ReadFileAllBytes(const std::string& strResPath, bool bRootPath) {
    const std::optional<std::vector<std::string>> components =
        StreamingAssets::RelativePath::Split(strResPath);
    if (!components) {
        LogUtils::LogWarning("ReadFileAllBytes refused path \"" + Engine::LogText::Escape(strResPath) + "\"");
        return std::nullopt;
    }
    const std::string persistent = Engine::Application::persistentDataPath();
    // With no persistent-data folder there is no version folder (joining would name the root).
    if (!persistent.empty()) {
        const fs::path folder =
            bRootPath ? fs::path(persistent) : fs::path(persistent + std::string(STR_VERSION_DIR));
        if (auto bytes = GameFiles::ReadBelow(folder, *components)) return bytes;
    }
    try {
        if (auto bytes = StreamingAssets::Reader::Read(strResPath)) return bytes;
    } catch (const std::exception& e) {
        LogUtils::LogException(e);
    }
    return LoadDataFile(strResPath);
}

std::optional<std::vector<uint8_t>> ready::LoadDataFile(const std::string& strPath) {
    return GameFiles::LoadDataFile(strPath);
}

std::string ready::GetGameDataPath(const std::string& strFilePath) const {
    return (fs::path(Engine::Application::streamingAssetsPath()) / strFilePath).string();
}

std::string ready::GetGameDataPathWithRandomParam(const std::string& strFilePath) const {
    return GetGameDataPath(strFilePath) + GetRandomParam();
}

std::string ready::GameFilePath(const std::string& name) const {
    const auto mapped = dictManifest.find(name);
    const std::string& stored = mapped != dictManifest.end() ? mapped->second : name;
    return fmt::format("{0}/clr/{1}", osDir(), stored);
}

Engine::Routine ready::FetchGameFile(std::string path, std::shared_ptr<GameFiles::File> out) {
    std::shared_ptr<RetryHttpGetUnit> unit = std::make_shared<RetryHttpGetUnit>();
    unit->url = GetGameDataPath(path);
    PreLoadTPDll = unit;
    StartCoroutine(retry_.Run(unit));
    while (unit->loadType != EN_LOAD_TYPE::LOADED) co_await Engine::NextFrame();
    out->bytes = std::move(unit->bys);
    PreLoadTPDll.reset();
}

// ---- The load -----------------------------------------------------------------------------

void ready::EncryptGameDllBytes(std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return;
    HotUpdate::GameDllScrambler(LauncherSettings::Current().scrambler).Apply(*bytes);
}

uint8_t ready::GAMEDLL_ENCRYPT_KEY_HEAD() { return LauncherSettings::Current().scrambler.headKey; }

uint8_t ready::GAMEDLL_ENCRYPT_KEY() { return LauncherSettings::Current().scrambler.key; }

std::shared_ptr<HotUpdate::Assembly> ready::LoadGameAssembly(const std::vector<uint8_t>& bytes) {
    std::string error;
    std::shared_ptr<HotUpdate::Assembly> loaded = GameModule::Load(bytes, &error);
    if (!loaded) {
        Engine::Debug::LogError("Assembly Game Load Fail: " + Engine::LogText::Escape(error));
        ShowGameLoadFailTip();
        return nullptr;
    }
    assemblySize() = static_cast<int>(bytes.size());
    assemblyMD5() = CI::Md5HashByBytes(bytes);
    return loaded;
}

bool ready::IsEngineGameChanged(const std::vector<uint8_t>& bytes) {
    if (static_cast<int64_t>(bytes.size()) != assemblySize()) return true;
    return CI::Md5HashByBytes(bytes) != assemblyMD5();
}

std::string ready::LaunchString() const {
    const std::array<std::string, 8> values{
        conf_.reviewAppVersion, conf_.appStoreURL, conf_.newsURL,  conf_.channelSwitchURL,
        strConfURL_,           strUpdateURL_,    assemblyMD5(), GetStringByKey(KEY_LOADRESFAIL)};
    return fmt::format("{0},{1},{2},{3},{4},{5},{6},{7}", values[0], values[1], values[2], values[3],
                       values[4], values[5], values[6], values[7]);
}

void ready::HandOverToGame(std::shared_ptr<HotUpdate::Assembly> loaded) {
    const std::shared_ptr<HotUpdate::Assembly> game = GameModule::Find(std::move(loaded));
    if (!game) {
        Engine::Debug::LogError("Assembly Game Is Null!");
        ShowGameLoadFailTip();
        return;
    }
    // From here on the game draws with the kit's own shader look-up and no press tween.
    UIRoot::getShader() = nullptr;
    UIButton::scaleTweenButtonFunction() = nullptr;
    std::string error;
    const GameModule::Entry entry =
        GameModule::Call(*game, ResVersion, nFullPlatformCode, LaunchString(), conf_.serverInfo, &error);
    switch (entry) {
        case GameModule::Entry::Called:
            break;
        case GameModule::Entry::NoEntryType:
            Engine::Debug::LogError("Assembly Game GameManager Is Null!");
            break;
        case GameModule::Entry::NoEntryMethod:
            Engine::Debug::LogError("Assembly Game GameManager.CreateNew(int, int, string, string) Is Null!");
            ShowGameLoadFailTip();
            return;
        case GameModule::Entry::Raised:
            Engine::Debug::LogError("Assembly Game CreateNew Fail: " + Engine::LogText::Escape(error));
            ShowGameLoadFailTip();
            return;
    }
    if (auto* button = btnFixClient.get()) button->gameObject()->SetActive(false);
    if (entry == GameModule::Entry::NoEntryType) ShowGameLoadFailTip();
}

void ready::ShowGameLoadFailTip() {
    ShowDoubleTipWindows(GetStringByKey(KEY_UPDATERESFAIL), GetStringByKey(KEY_YES), GetStringByKey(KEY_QUIT),
                         WhileAlive([](ready& launcher) {
                             launcher.HideTip();
                             launcher.OnFixClient();
                         }),
                         WhileAlive([](ready& launcher) { launcher.OnConfirmExitApp(); }));
}

void ready::ShowEngineGameChangeTip() {
    ShowSingleTipWindows(GetStringByKey(KEY_UPDATERESENGINEGAMECHANGE), GetStringByKey(KEY_YES),
                         WhileAlive([](ready& launcher) { launcher.OnConfirmExitApp(); }));
}

// The routine only sequences the steps; each step is a plain member function, so no capturing
// lambda lives in the coroutine's frame.
Engine::Routine ready::OnLoadGameAssembly() {
    const bool webPlayer = Engine::Application::platform() == Engine::RuntimePlatform::WebGLPlayer;
    const bool firstArrival = assemblySize() == 0;
    std::shared_ptr<HotUpdate::Assembly> assembly;
    if (firstArrival) {
        auto metadata = std::make_shared<GameFiles::File>();
        const std::string path = GameFilePath(kMetadataFile);
        if (webPlayer) {
            co_await FetchGameFile(path, metadata);
        } else {
            *metadata = GameFiles::Read(path, Engine::Application::persistentDataPath());
        }
        if (!metadata->bytes) {
            // A refused file (its reason logged) is not helped by a retry: only repair is, so its
            // question shows at once.
            if (metadata->refused) {
                OnFixClient();
                co_return;
            }
            Engine::Debug::LogError("Assembly ThirdParty bytes Is Null!");
            ShowGameLoadFailTip();
            co_return;
        }
        GameModule::LoadMetadataBlocks(*metadata->bytes);
    }
    auto module = std::make_shared<GameFiles::File>();
    const std::string path = GameFilePath(kGameFile);
    if (webPlayer) {
        co_await FetchGameFile(path, module);
    } else {
        *module = GameFiles::Read(path, Engine::Application::persistentDataPath());
    }
    if (!module->bytes) {
        if (module->refused) {
            OnFixClient();
            co_return;
        }
        Engine::Debug::LogError(firstArrival ? "Assembly Game bytes Is Null!"
                                             : "ReLogin Assembly Game bytes Is Null!");
        ShowGameLoadFailTip();
        co_return;
    }
    EncryptGameDllBytes(module->bytes);
    if (firstArrival) {
        assembly = LoadGameAssembly(*module->bytes);
        if (!assembly) co_return;
    } else if (IsEngineGameChanged(*module->bytes)) {
        ShowEngineGameChangeTip();
        co_return;
    }
    HandOverToGame(assembly);
}
