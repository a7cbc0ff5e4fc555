#include "EngineLauncher/GameLoad.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/GameModule.h"
#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/StringKeys.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/LogText.h"
#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/GameDllScrambler.h"
#include "Platform/UIKit/UIRoot.h"

using namespace StringKeys;

namespace fs = std::filesystem;

namespace {

constexpr const char* kMetadataFile = "tp1.bin";
constexpr const char* kGameFile = "eg1.bin";

}  // namespace

int& GameLoad::assemblySize() {
    static int size = 0;
    return size;
}

std::string& GameLoad::assemblyMD5() {
    static std::string md5;
    return md5;
}

void GameLoad::Start() { host_->StartCoroutine(OnLoadGameAssembly()); }

std::string GameLoad::GameDataPath(const std::string& strFilePath) {
    return (fs::path(Engine::Application::streamingAssetsPath()) / strFilePath).string();
}

std::string GameLoad::GameFilePath(const std::string& name) const {
    const auto mapped = dictManifest.find(name);
    const std::string& stored = mapped != dictManifest.end() ? mapped->second : name;
    return fmt::format("{0}/clr/{1}", owner_.osDir(), stored);
}

Engine::Routine GameLoad::FetchGameFile(std::string path, std::shared_ptr<GameFiles::File> out) {
    std::shared_ptr<RetryHttpGetUnit> unit = std::make_shared<RetryHttpGetUnit>();
    unit->url = GameDataPath(path);
    PreLoadTPDll = unit;
    host_->StartCoroutine(retry_->Run(unit));
    while (unit->loadType != EN_LOAD_TYPE::LOADED) co_await Engine::NextFrame();
    out->bytes = std::move(unit->bys);
    PreLoadTPDll.reset();
}

// ---- The load -----------------------------------------------------------------------------

void GameLoad::EncryptGameDllBytes(std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return;
    HotUpdate::GameDllScrambler(LauncherSettings::Current().scrambler).Apply(*bytes);
}

uint8_t GameLoad::GAMEDLL_ENCRYPT_KEY_HEAD() { return LauncherSettings::Current().scrambler.headKey; }

uint8_t GameLoad::GAMEDLL_ENCRYPT_KEY() { return LauncherSettings::Current().scrambler.key; }

std::shared_ptr<HotUpdate::Assembly> GameLoad::LoadGameAssembly(const std::vector<uint8_t>& bytes) {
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

bool GameLoad::IsEngineGameChanged(const std::vector<uint8_t>& bytes) {
    if (static_cast<int64_t>(bytes.size()) != assemblySize()) return true;
    return CI::Md5HashByBytes(bytes) != assemblyMD5();
}

std::string GameLoad::LaunchString() const {
    const LaunchFacts facts = owner_.launchFacts();
    const std::array<std::string, 8> values{
        facts.reviewAppVersion, facts.appStoreURL, facts.newsURL, facts.channelSwitchURL,
        facts.confURL,          facts.updateURL,   assemblyMD5(), owner_.tips.stringByKey(KEY_LOADRESFAIL)};
    return fmt::format("{0},{1},{2},{3},{4},{5},{6},{7}", values[0], values[1], values[2], values[3],
                       values[4], values[5], values[6], values[7]);
}

void GameLoad::HandOverToGame(std::shared_ptr<HotUpdate::Assembly> loaded) {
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
    const LaunchFacts facts = owner_.launchFacts();
    const GameModule::Entry entry = GameModule::Call(*game, facts.resVersion, facts.fullPlatformCode,
                                                     LaunchString(), facts.serverInfo, &error);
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
    if (auto* button = owner_.scene().fixClient.get()) button->gameObject()->SetActive(false);
    if (entry == GameModule::Entry::NoEntryType) ShowGameLoadFailTip();
}

void GameLoad::ShowGameLoadFailTip() {
    owner_.tips.showDouble(owner_.tips.stringByKey(KEY_UPDATERESFAIL), owner_.tips.stringByKey(KEY_YES),
                           owner_.tips.stringByKey(KEY_QUIT), WhileAlive([](GameLoad& load) {
                               load.owner_.tips.hide();
                               load.owner_.fixClient();
                           }),
                           WhileAlive([](GameLoad& load) { load.owner_.exitApp(); }));
}

void GameLoad::ShowEngineGameChangeTip() {
    owner_.tips.showSingle(owner_.tips.stringByKey(KEY_UPDATERESENGINEGAMECHANGE),
                           owner_.tips.stringByKey(KEY_YES),
                           WhileAlive([](GameLoad& load) { load.owner_.exitApp(); }));
}

// The routine only sequences the steps; each step is a plain member function, so no capturing
// lambda lives in the coroutine's frame.
Engine::Routine GameLoad::OnLoadGameAssembly() {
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
                owner_.fixClient();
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
            owner_.fixClient();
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
