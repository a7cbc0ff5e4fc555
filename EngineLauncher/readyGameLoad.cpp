// The launcher's file reads and its entry of the game load: the load and the hand-over are in
// GameLoad.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "EngineLauncher/GameFiles.h"
#include "EngineLauncher/GameLoad.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/LogText.h"
#include "Platform/StreamingAssets/Reader.h"
#include "Platform/StreamingAssets/RelativePath.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

namespace fs = std::filesystem;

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
    return GameLoad::GameDataPath(strFilePath);
}

// The random parameter is added after the path is joined, so it ends up as plain text at the very
// end.
std::string ready::GetGameDataPathWithRandomParam(const std::string& strFilePath) const {
    return GetGameDataPath(strFilePath) + GetRandomParam();
}

// ---- The game load ------------------------------------------------------------------------

GameLoad::Owner ready::GameLoadOwner() {
    const Engine::WeakRef<ready> self(this);
    return {
        .scene = [self] { return self ? GameLoad::Scene{self->btnFixClient} : GameLoad::Scene{}; },
        .tips = Tips(),
        .fixClient = WhileAlive([](ready& launcher) { launcher.OnFixClient(); }),
        .exitApp = WhileAlive([](ready& launcher) { launcher.OnConfirmExitApp(); }),
        .osDir = [] { return osDir(); },
        .launchFacts =
            [self] {
                if (!self) return GameLoad::LaunchFacts{};
                const ready& launcher = *self.get();
                return GameLoad::LaunchFacts{launcher.conf_.reviewAppVersion,
                                             launcher.conf_.appStoreURL,
                                             launcher.conf_.newsURL,
                                             launcher.conf_.channelSwitchURL,
                                             launcher.strConfURL(),
                                             launcher.strUpdateURL(),
                                             launcher.conf_.serverInfo,
                                             launcher.ResVersion,
                                             launcher.confFetch_.state().fullPlatformCode};
            },
    };
}
