#pragma once

// The manifests of the update packages applied to a version folder, kept with their signatures
// so that every file the game load takes from the folder can be checked before it is used.
//
// Layout inside the version folder:
//   _manifests/<N>.json   the exact manifest bytes of the package for resource version N
//   _manifests/<N>.sig    its Ed25519 signature
// A package writes its "manifest.json" and "manifest.sig" at the top of the folder it is
// unpacked into; Keep moves them into this layout. A version folder built as a copy of an
// older one keeps the older manifests, so a file the newest package did not carry is still
// vouched for by the package that brought it.
//
//   AppliedManifests::Keep(stagingFolder);                 // after a verified unpack
//   auto verdict = AppliedManifests::Check(versionFolder, "android/clr/eg1.bin", bytes,
//                                          LauncherSettings::Current().packageKey);
//
// Pure file work; main thread (the launcher's only caller).

#include <cstdint>
#include <optional>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "EngineLauncher/LauncherSettings.h"

class AppliedManifests {
public:
    static constexpr const char* kFolder = "_manifests";
    static constexpr const char* kPackageManifest = "manifest.json";
    static constexpr const char* kPackageSignature = "manifest.sig";

    AppliedManifests() = delete;

    // Moves the package's manifest and signature from the top of `folder` into the layout,
    // named by the manifest's resource version. False (with `problem` filled) when they are
    // missing or the manifest names no resource version.
    static bool Keep(const std::filesystem::path& folder, std::string* problem = nullptr);

    enum class Verdict {
        Verified,     // the newest verified manifest listing the file has its size and SHA-256
        NotListed,    // no verified manifest lists the file
        Mismatch,     // the newest verified manifest listing it has another size or SHA-256
        NoKey,        // no usable public key: nothing can be verified
    };
    // Checks `bytes`, read from `relativeName` below `folder`, against the newest (highest N)
    // manifest whose signature verifies with the key and that lists the name. Manifests that do
    // not verify or do not parse (with the unpack library's own reader) are skipped.
    static Verdict Check(const std::filesystem::path& folder, std::string_view relativeName,
                         std::span<const uint8_t> bytes, const std::optional<LauncherSettings::PackageKey>& key);
};
