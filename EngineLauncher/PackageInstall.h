#pragma once

// The install step of an update: a downloaded package becomes the version folder, or nothing
// changes. The package is unpacked through the unpack library's signed entry into
// "Version.staging", a copy of the version folder made of hard links; the staged Update.ver must
// reach the newest version; the package's manifest is kept (AppliedManifests); then the staging
// folder is flushed and exchanged with the version folder in one rename (VersionFolderSwap).
// Every failure before the exchange throws the staging folder away and leaves the version
// folder as it was, so a failed newer package never costs the installed one.
//
//   int result = PackageInstall::Run(persistentRoot, "/data/Update/res_1005.zip", 1005, "1.2.3");
//   if (result > 0) { the version folder is the package's }
//
// Pure file work on the calling thread (the main thread: it blocks a frame).

#include <filesystem>
#include <string>
#include <string_view>

class PackageInstall {
public:
    PackageInstall() = delete;

    static constexpr std::string_view kVersionFolder = "Version";
    static constexpr std::string_view kStagingFolder = "Version.staging";

    // The unpack result: positive on success; the library's refusal code; -99 when the library
    // could not be called; -18 when the launcher's own file work failed (logged with its step);
    // -10 when the staged version is below `nServerResVersion` or unreadable.
    static int Run(const std::filesystem::path& persistentRoot, const std::string& strResPackagePath,
                   int nServerResVersion, const std::string& appVersion);

    // Removes a folder (or whatever stands in its place) with everything below it; links are
    // removed, never followed. True when nothing is left.
    static bool RemoveTree(const std::filesystem::path& path, std::string& problem);
};
