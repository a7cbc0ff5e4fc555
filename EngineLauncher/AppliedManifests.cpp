#include "EngineLauncher/AppliedManifests.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "Platform/Crypto/Sha256.h"
#include "Platform/Engine/WholeFile.h"
#include "Platform/Unpack/PackageManifest.h"
#include "Platform/Unpack/TOOLUnCompress.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadWhole(const fs::path& path,
                                     uint64_t limit = Unpack::PackageManifest::kMaxManifestBytes) {
    return Engine::WholeFile::Read(path, limit);
}

// The resource versions kept in the layout ("<N>.json" with N plain decimal digits), newest first.
std::vector<int64_t> KeptVersions(const fs::path& kept) {
    std::vector<int64_t> versions;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(kept, ec))) return versions;
    for (fs::directory_iterator it(kept, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name.extension() != ".json") continue;
        const std::string stem = name.stem().string();
        if (stem.empty() || stem.size() > 18) continue;
        if (!std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const int64_t version = std::stoll(stem);
        // "0012.json" is not the layout's spelling of 12: only the canonical name counts.
        if (std::to_string(version) != stem) continue;
        versions.push_back(version);
    }
    std::sort(versions.begin(), versions.end(), std::greater<>());
    return versions;
}

}  // namespace

bool AppliedManifests::Keep(const fs::path& folder, std::string* problem) {
    auto fail = [problem](std::string what) {
        if (problem != nullptr) *problem = std::move(what);
        return false;
    };
    const fs::path manifest = folder / kPackageManifest;
    const fs::path signature = folder / kPackageSignature;
    const std::optional<std::string> text = ReadWhole(manifest);
    if (!text) return fail("the package left no manifest");
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(signature, ec))) return fail("the package left no signature");
    // The unpack read this very manifest with the same reader before it wrote anything.
    Unpack::PackageManifest read;
    if (read.Parse(*text) != FC_OK) return fail("the manifest names no resource version");
    const std::string version = std::to_string(read.ResourceVersion());
    const fs::path kept = folder / kFolder;
    fs::create_directories(kept, ec);
    if (ec) return fail("cannot create " + kept.string() + ": " + ec.message());
    fs::rename(manifest, kept / (version + ".json"), ec);
    if (!ec) fs::rename(signature, kept / (version + ".sig"), ec);
    if (ec) return fail("cannot keep the manifest: " + ec.message());
    return true;
}

AppliedManifests::Verdict AppliedManifests::Check(const fs::path& folder, std::string_view relativeName,
                                                  std::span<const uint8_t> bytes,
                                                  const std::optional<LauncherSettings::PackageKey>& key) {
    if (!key) return Verdict::NoKey;
    for (const int64_t version : KeptVersions(folder / kFolder)) {
        const fs::path base = folder / kFolder / std::to_string(version);
        const std::optional<std::string> manifest =
            ReadWhole(fs::path(base).concat(".json"), Unpack::PackageManifest::kMaxManifestBytes);
        const std::optional<std::string> signature =
            ReadWhole(fs::path(base).concat(".sig"), Unpack::PackageManifest::kSignatureBytes);
        if (!manifest || !signature) continue;
        if (!Unpack::PackageManifest::Verify(*key, *manifest, *signature)) continue;
        // A manifest counts only for the version it was made for: an older signed manifest
        // renamed to pass for a newer one is skipped.
        Unpack::PackageManifest read;
        if (read.Parse(*manifest) != FC_OK || read.ResourceVersion() != version) continue;
        const auto listed = read.Files().find(std::string(relativeName));
        if (listed == read.Files().end()) continue;
        if (listed->second.size != bytes.size() || listed->second.sha256 != Crypto::Sha256::Hash(bytes))
            return Verdict::Mismatch;
        return Verdict::Verified;
    }
    return Verdict::NotListed;
}
