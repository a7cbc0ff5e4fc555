#include "EngineLauncher/GameFiles.h"

#include <fmt/format.h>

#include <exception>
#include <system_error>

#include "EngineLauncher/AppliedManifests.h"
#include "EngineLauncher/CI.h"
#include "EngineLauncher/LauncherSettings.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Java/JavaValue.h"
#include "Platform/StreamingAssets/FolderRoot.h"
#include "Platform/StreamingAssets/Reader.h"
#include "Platform/StreamingAssets/RelativePath.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

namespace fs = std::filesystem;

namespace {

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

std::optional<std::vector<uint8_t>> GameFiles::ReadBelow(const fs::path& folder,
                                                         const std::vector<std::string>& components) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    const StreamingAssets::FolderRoot root(folder.string());
    return root.Read(components);
}


std::optional<std::vector<uint8_t>> GameFiles::LoadDataFile(const std::string& strPath) {
    if (!StreamingAssets::RelativePath::Normalize(strPath)) {
        LogUtils::LogWarning("LoadDataFile refused path \"" + Engine::LogText::Escape(strPath) + "\"");
        return std::nullopt;
    }
    return CI::CallJavaWithReturn<std::optional<Java::ByteArray>>("LoadFile", strPath);
}


GameFiles::File GameFiles::Read(const std::string& path, const std::string& persistent) {
    File file;
    const std::optional<std::vector<std::string>> components = StreamingAssets::RelativePath::Split(path);
    if (components && !persistent.empty()) {
        const fs::path versionFolder = fs::path(persistent) / "Version";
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
                                        *fromFolder, LauncherSettings::Current().packageKey);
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

