// Game-assembly loading and hand-over.
#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "EngineLauncher/AppliedManifests.h"
#include "EngineLauncher/CI.h"
#include "EngineLauncher/UpdateSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/GameDllScrambler.h"
#include "Platform/HotUpdate/MetadataBlockFile.h"
#include "Platform/HotUpdate/RuntimeApi.h"
#include "Platform/Java/JavaValue.h"
#include "Platform/StreamingAssets/FolderRoot.h"
#include "Platform/StreamingAssets/Reader.h"
#include "Platform/StreamingAssets/RelativePath.h"
#include "Platform/UIKit/UIRoot.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

namespace fs = std::filesystem;

struct ready::GameAssembly {
    std::shared_ptr<HotUpdate::Assembly> assembly;
};

namespace {

constexpr const char* kMetadataFile = "tp1.bin";
constexpr const char* kGameFile = "eg1.bin";
constexpr const char* kGameAssemblyName = "EngineGame";
constexpr const char* kEntryType = "GameManager";
constexpr const char* kEntryMethod = "CreateNew";

// A file below `folder` by an accepted relative path; absent when the folder or the file is not
// there. Links below the folder are never followed, so a planted link reads as absent. Raises
// StreamingAssets::ReaderError when the file is there but cannot be read whole.
std::optional<std::vector<uint8_t>> ReadBelow(const fs::path& folder,
                                              const std::vector<std::string>& components) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    const StreamingAssets::FolderRoot root(folder.string());
    return root.Read(components);
}

const char* VerdictText(AppliedManifests::Verdict verdict) {
    switch (verdict) {
        case AppliedManifests::Verdict::Verified:
            return "verified";
        case AppliedManifests::Verdict::NotListed:
            return "no verified manifest lists it";
        case AppliedManifests::Verdict::Mismatch:
            return "its size or hash differs from the manifest";
        case AppliedManifests::Verdict::NoKey:
            return "no package key is set";
    }
    return "unknown";
}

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
        if (auto bytes = ReadBelow(folder, *components)) return bytes;
    }
    try {
        if (auto bytes = StreamingAssets::Reader::Read(strResPath)) return bytes;
    } catch (const std::exception& e) {
        LogUtils::LogException(e);
    }
    return LoadDataFile(strResPath);
}

std::optional<std::vector<uint8_t>> ready::LoadDataFile(const std::string& strPath) {
    if (!StreamingAssets::RelativePath::Normalize(strPath)) {
        LogUtils::LogWarning("LoadDataFile refused path \"" + Engine::LogText::Escape(strPath) + "\"");
        return std::nullopt;
    }
    return CI::CallJavaWithReturn<std::optional<Java::ByteArray>>("LoadFile", strPath);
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

ready::GameFile ready::ReadGameFile(const std::string& path) {
    GameFile file;
    const std::optional<std::vector<std::string>> components = StreamingAssets::RelativePath::Split(path);
    const std::string persistent = Engine::Application::persistentDataPath();
    if (components && !persistent.empty()) {
        const fs::path versionFolder = persistent + std::string(STR_VERSION_DIR);
        std::optional<std::vector<uint8_t>> fromFolder;
        try {
            fromFolder = ReadBelow(versionFolder, *components);
        } catch (const std::exception& e) {
            Engine::Debug::LogError(fmt::format("Game file \"{}\" unreadable: {}",
                                                Engine::LogText::Escape(path),
                                                Engine::LogText::Escape(e.what())));
            file.refused = true;
            return file;
        }
        if (fromFolder) {
            // Code from the version folder came with an update package: it runs only when the
            // package's signed manifest vouches for these very bytes.
            const AppliedManifests::Verdict verdict =
                AppliedManifests::Check(versionFolder, *StreamingAssets::RelativePath::Normalize(path),
                                        *fromFolder, UpdateSettings::PackagePublicKey());
            if (verdict != AppliedManifests::Verdict::Verified) {
                Engine::Debug::LogError(fmt::format("Game file \"{}\" refused: {}",
                                                    Engine::LogText::Escape(path), VerdictText(verdict)));
                file.refused = true;
                return file;
            }
            file.bytes = std::move(fromFolder);
            return file;
        }
    }
    // The app's own files: packed in it, or handed over by its Java side.
    try {
        file.bytes = StreamingAssets::Reader::Read(path);
    } catch (const std::exception& e) {
        LogUtils::LogException(e);
    }
    if (!file.bytes) file.bytes = LoadDataFile(path);
    return file;
}

Engine::Routine ready::FetchGameFile(std::string path, std::shared_ptr<GameFile> out) {
    std::shared_ptr<RetryHttpGetUnit> unit = std::make_shared<RetryHttpGetUnit>();
    unit->url = GetGameDataPath(path);
    PreLoadTPDll = unit;
    StartCoroutine(RetryHttpGet(unit));
    while (unit->loadType != EN_LOAD_TYPE::LOADED) co_await Engine::NextFrame();
    out->bytes = std::move(unit->bys);
    PreLoadTPDll.reset();
}

// ---- The load -----------------------------------------------------------------------------

void ready::EncryptGameDllBytes(std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return;
    HotUpdate::GameDllScrambler(UpdateSettings::Scrambler()).Apply(*bytes);
}

uint8_t ready::GAMEDLL_ENCRYPT_KEY_HEAD() { return UpdateSettings::Scrambler().headKey; }

uint8_t ready::GAMEDLL_ENCRYPT_KEY() { return UpdateSettings::Scrambler().key; }

void ready::LoadMetadataBlocks(std::span<const uint8_t> bytes) {
    const HotUpdate::MetadataBlockFile::Contents contents = HotUpdate::MetadataBlockFile::Read(bytes);
    for (const std::span<const uint8_t> block : contents.blocks) {
        // Each image gets an array of its own, as the interpreter keeps what it is handed.
        const std::vector<uint8_t> image(block.begin(), block.end());
        // A rejected image only leaves that assembly without extra metadata: the next follows.
        (void)HotUpdate::RuntimeApi::LoadMetadataForAOTAssembly(image,
                                                                HotUpdate::HomologousImageMode::SuperSet);
    }
    if (!contents.stop) return;
    const HotUpdate::MetadataBlockFile::Stop& stop = *contents.stop;
    const auto position = static_cast<int64_t>(stop.position);
    const auto size = static_cast<int64_t>(stop.fileSize);
    if (stop.reason == HotUpdate::MetadataBlockFile::StopReason::ShortLength) {
        LogUtils::LogErrorFormat("Load-ThirdParty-dll tpPos={0} tpSize={1}", position, size);
    } else {
        LogUtils::LogErrorFormat("Load-ThirdParty-dll tpPos={0} tpSize={1} headLength={2}", position, size,
                                 static_cast<int64_t>(stop.blockLength));
    }
}

std::shared_ptr<ready::GameAssembly> ready::LoadGameAssembly(const std::vector<uint8_t>& bytes) {
    try {
        auto loaded = std::make_shared<GameAssembly>();
        loaded->assembly = HotUpdate::Assembly::Load(bytes);
        assemblySize() = static_cast<int>(bytes.size());
        assemblyMD5() = CI::Md5HashByBytes(bytes);
        return loaded;
    } catch (const std::exception& e) {
        Engine::Debug::LogError("Assembly Game Load Fail: " + Engine::LogText::Escape(e.what()));
        ShowGameLoadFailTip();
        return nullptr;
    }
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

void ready::HandOverToGame(std::shared_ptr<GameAssembly> loaded) {
    std::shared_ptr<HotUpdate::Assembly> game = loaded ? loaded->assembly : nullptr;
    if (!game) {
        for (const auto& candidate : HotUpdate::Assembly::GetLoadedAssemblies()) {
            if (candidate->GetName().find(kGameAssemblyName) != std::string::npos) {
                game = candidate;
                break;
            }
        }
    }
    if (!game) {
        Engine::Debug::LogError("Assembly Game Is Null!");
        ShowGameLoadFailTip();
        return;
    }
    // From here on the game draws with the kit's own shader look-up and no press tween.
    UIRoot::getShader() = nullptr;
    UIButton::scaleTweenButtonFunction() = nullptr;
    const HotUpdate::Type* entry = game->GetType(kEntryType);
    if (entry != nullptr) {
        using HotUpdate::ValueKind;
        const HotUpdate::MethodInfo* method = entry->GetMethod(
            kEntryMethod, {ValueKind::Int, ValueKind::Int, ValueKind::String, ValueKind::String});
        if (method == nullptr) {
            Engine::Debug::LogError("Assembly Game GameManager.CreateNew(int, int, string, string) Is Null!");
            ShowGameLoadFailTip();
            return;
        }
        try {
            method->Invoke({ResVersion, nFullPlatformCode, LaunchString(), conf_.serverInfo});
        } catch (const std::exception& e) {
            Engine::Debug::LogError("Assembly Game CreateNew Fail: " + Engine::LogText::Escape(e.what()));
            ShowGameLoadFailTip();
            return;
        }
    } else {
        Engine::Debug::LogError("Assembly Game GameManager Is Null!");
    }
    if (auto* button = btnFixClient.get()) button->gameObject()->SetActive(false);
    if (entry == nullptr) ShowGameLoadFailTip();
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
    ++nGameLoadRuns_;
    const bool webPlayer = Engine::Application::platform() == Engine::RuntimePlatform::WebGLPlayer;
    const bool firstArrival = assemblySize() == 0;
    std::shared_ptr<GameAssembly> assembly;
    if (firstArrival) {
        auto metadata = std::make_shared<GameFile>();
        const std::string path = GameFilePath(kMetadataFile);
        if (webPlayer) {
            co_await FetchGameFile(path, metadata);
        } else {
            *metadata = ReadGameFile(path);
        }
        if (!metadata->bytes) {
            if (!metadata->refused) Engine::Debug::LogError("Assembly ThirdParty bytes Is Null!");
            ShowGameLoadFailTip();
            co_return;
        }
        LoadMetadataBlocks(*metadata->bytes);
    }
    auto module = std::make_shared<GameFile>();
    const std::string path = GameFilePath(kGameFile);
    if (webPlayer) {
        co_await FetchGameFile(path, module);
    } else {
        *module = ReadGameFile(path);
    }
    if (!module->bytes) {
        if (!module->refused) {
            Engine::Debug::LogError(firstArrival ? "Assembly Game bytes Is Null!"
                                                 : "ReLogin Assembly Game bytes Is Null!");
        }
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
