#include "EngineLauncher/PackageInstall.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <system_error>

#include "EngineLauncher/AppliedManifests.h"
#include "EngineLauncher/NativeUnpackLibrary.h"
#include "EngineLauncher/UpdateSettings.h"
#include "EngineLauncher/VersionFolderSwap.h"
#include "EngineLauncher/VersionText.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Unpack/TOOLUnCompress.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

namespace fs = std::filesystem;

namespace {

constexpr int kUnpackRaised = -99;
constexpr int kUnpackVersionTooOld = -10;

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Builds `to` as a copy of the folder `from` (when it is one): folders recreated, files
// hard-linked, links and special files left out. Linking is safe because the unpack library
// writes every file as a new file and links or renames it into place, never writing in place.
bool StageCopy(const fs::path& from, const fs::path& to, std::string& problem) {
    std::error_code ec;
    fs::create_directory(to, ec);
    if (ec) {
        problem = "cannot create " + to.string() + ": " + ec.message();
        return false;
    }
    if (!fs::is_directory(fs::symlink_status(from, ec))) return true;
    fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path target = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(status)) {
            fs::create_directory(target, ec);
        } else if (fs::is_regular_file(status)) {
            fs::create_hard_link(it->path(), target, ec);
            if (ec) {
                // A file system without hard links still gets a complete copy.
                ec.clear();
                fs::copy_file(it->path(), target, ec);
            }
        }
        if (ec) {
            problem = it->path().string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) {
        problem = from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void LogFileWorkFailure(std::string_view step, const std::string& problem) {
    LogUtils::LogError(
        fmt::format("OnUnCompressPackage: cannot {}: {}", step, Engine::LogText::Escape(problem)));
}

}  // namespace

// Removes a folder (or whatever stands in its place) with everything below it; links are
// removed, never followed.
bool PackageInstall::RemoveTree(const fs::path& path, std::string& problem) {
    if (!Exists(path)) return true;
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        problem = ec.message();
        return false;
    }
    return true;
}

int PackageInstall::Run(const fs::path& persistentRoot, const std::string& strResPackagePath,
                        int nServerResVersion, const std::string& appVersion) {
    const fs::path versionDir = persistentRoot / kVersionFolder;
    const fs::path stagingDir = persistentRoot / kStagingFolder;
    std::string problem;
    if (!RemoveTree(stagingDir, problem)) {
        LogFileWorkFailure("remove the earlier staging folder", problem);
        return FC_ERR_WRITE;
    }
    // Every failure before the exchange ends here: the version folder was never touched.
    auto discardStaging = [&stagingDir] {
        std::string ignored;
        if (!RemoveTree(stagingDir, ignored)) LogFileWorkFailure("remove the staging folder", ignored);
    };
    if (!StageCopy(versionDir, stagingDir, problem)) {
        LogFileWorkFailure("stage the version folder", problem);
        discardStaging();
        return FC_ERR_WRITE;
    }

    const std::string& key = UpdateSettings::PackagePublicKey();
    if (key.empty()) {
        LogUtils::LogError(
            "OnUnCompressPackage: every update package is refused because no package-signing public key is "
            "configured");
    }
    int result = kUnpackRaised;
    try {
        result = NativeUnpackLibrary::TOOLUnCompressSigned(strResPackagePath, stagingDir.string(), key);
    } catch (const std::exception& e) {
        LogUtils::LogError(std::string("OnUnCompressPackage :") + Engine::LogText::Escape(e.what()));
    }
    if (result <= 0) {
        discardStaging();
        return result;
    }
    // The version the staged folder vouches for, read before it replaces anything: a package
    // that would land below the newest version leaves the installed one in place.
    const std::optional<int> staged = Launcher::ReadUpdateVerFile(stagingDir / "Update.ver", appVersion);
    if (!staged || *staged < nServerResVersion) {
        discardStaging();
        return kUnpackVersionTooOld;
    }

    if (!AppliedManifests::Keep(stagingDir, &problem)) {
        LogFileWorkFailure("keep the package manifest", problem);
        discardStaging();
        return FC_ERR_WRITE;
    }
    // One rename makes the new folder the version folder, flushed before and after: an
    // interruption or a power cut leaves the old one or the new one, and a staging folder that
    // the next start removes.
    if (!VersionFolderSwap::Exchange(stagingDir, versionDir, &problem)) {
        LogFileWorkFailure("swap in the staging folder", problem);
        discardStaging();
        return FC_ERR_WRITE;
    }
    if (!RemoveTree(stagingDir, problem)) {
        // The next start removes it; the new version folder is in place already.
        LogUtils::LogWarning("OnUnCompressPackage: cannot remove the replaced version folder: " +
                             Engine::LogText::Escape(problem));
    }
    return result;
}
