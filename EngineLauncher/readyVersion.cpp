#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "EngineLauncher/VersionFolderSwap.h"
#include "EngineLauncher/VersionText.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/LogText.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/Utils.h"

using ThirdParty::Extensions::LogUtils;
using namespace StringKeys;
using ThirdParty::Extensions::Utils;

void ready::InitAndCheckResVersion() {
    if (const Engine::TextAsset* asset = assetVersion.get()) {
        if (std::optional<int> builtIn = Launcher::ReadBuiltInResVersion(asset->text())) ResVersion = *builtIn;
    }

    const std::filesystem::path file =
        Engine::Application::persistentDataPath() + std::string(STR_VERSION_FILE);
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(file, ec);
    if (std::filesystem::exists(status)) {
        // An unreadable file counts as malformed: the folder it vouches for cannot be trusted.
        if (const std::optional<int> updated = Launcher::ReadUpdateVerFile(file, GetAppVersion())) {
            ResVersion = *updated;
        } else {
            DeleteNewVersionResDir();
        }
    }

    if (auto* label = lblApp.get()) {
        label->SetText(VersionLabelText());
    } else {
        ReportMissing("lblApp");
    }
    SetMaintainVersion();
}

void ready::DeleteNewVersionResDir() {
    const std::filesystem::path dir =
        Engine::Application::persistentDataPath() + std::string(STR_VERSION_DIR);
    std::error_code ec;
    // The folder's own status, not its target's: a link in its place is removed as a link.
    const auto status = std::filesystem::symlink_status(dir, ec);
    if (!std::filesystem::exists(status)) return;
    // The folder first leaves its name in one rename, as the staging folder that every start
    // removes: a removal cut short (the app killed, the device off) then leaves no half folder
    // behind under the version folder's name, only a staging folder the next start finishes.
    std::filesystem::path removed = dir;
    if (UpdateFlow::RemoveVersionStagingDir()) {
        const std::filesystem::path staging =
            Engine::Application::persistentDataPath() + std::string(UpdateFlow::STR_VERSION_STAGING_DIR);
        // The rename is flushed before the removal starts, so a power cut cannot bring the
        // half-removed folder back under its name.
        std::string problem;
        if (!VersionFolderSwap::MoveAside(dir, staging, &problem)) {
            LogUtils::LogError("DeleteNewVersionResDir cannot move the folder aside: " +
                               Engine::LogText::Escape(problem));
        }
        if (!std::filesystem::exists(std::filesystem::symlink_status(dir, ec))) removed = staging;
    }
    ec.clear();
    // remove_all never follows links below the folder; it removes the links themselves.
    std::filesystem::remove_all(removed, ec);
    if (ec) {
        LogUtils::LogError("DeleteNewVersionResDir failed: " + Engine::LogText::Escape(ec.message()));
    }
}

std::string ready::VersionLabelText() const {
    const std::array<Engine::FormatArg, 1> args{
        Engine::FormatArg(GetAppVersion() + "." + std::to_string(ResVersion))};
    return FormatStringByKeyOrText(KEY_APP, args);
}

void ready::SetMaintainVersion() {
    if (auto* label = lblVersion.get()) {
        label->SetText(VersionLabelText());
    } else {
        ReportMissing("lblVersion");
    }
}

