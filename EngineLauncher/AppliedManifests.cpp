#include "EngineLauncher/AppliedManifests.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/Ed25519.h"
#include "Platform/Crypto/Sha256.h"
#include "Platform/Engine/JsonReader.h"
#include "Platform/Engine/WholeFile.h"

namespace fs = std::filesystem;

namespace {

// A manifest lists a package's files; anything near this size is not one of ours.
constexpr uint64_t kMaxManifestBytes = 16u * 1024 * 1024;

std::optional<std::string> ReadWhole(const fs::path& path, uint64_t limit = kMaxManifestBytes) {
    return Engine::WholeFile::Read(path, limit);
}

// The span borrows the string's memory, so the string must outlive it and stay unchanged.
std::span<const uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The resource versions kept in the layout ("<N>.json" with N plain decimal digits), newest first.
std::vector<int64_t> KeptVersions(const fs::path& kept) {
    std::vector<int64_t> versions;
    std::error_code ec;
    // A folder with no kept manifests gives an empty list, which Check turns into NotListed.
    if (!fs::is_directory(fs::symlink_status(kept, ec))) return versions;
    for (fs::directory_iterator it(kept, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name.extension() != ".json") continue;
        const std::string stem = name.stem().string();
        // Eighteen digits always fit in an int64_t, whose maximum has nineteen, so the stoll below
        // cannot throw.
        if (stem.empty() || stem.size() > 18) continue;
        if (!std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const int64_t version = std::stoll(stem);
        // "0012.json" is not the layout's spelling of 12: only the canonical name counts.
        if (std::to_string(version) != stem) continue;
        versions.push_back(version);
    }
    // The order is numeric: 10 comes before 9, where sorting the names as text would put 9 first.
    // Check relies on it to let the newest package win.
    std::sort(versions.begin(), versions.end(), std::greater<>());
    return versions;
}

struct ListedFile {
    uint64_t size = 0;
    std::string sha256;
};

// The entry of `name` in a verified manifest made for `version`; none when the manifest does not
// parse, names another version (a kept manifest renamed to pass for a newer one) or does not
// list the name.
std::optional<ListedFile> FindListed(const std::string& manifest, int64_t version, std::string_view name) {
    const auto json = Engine::JsonReader::Parse<nlohmann::json>(manifest);
    if (!json || !json->is_object()) return std::nullopt;
    const auto declared = json->find("resourceVersion");
    // The signature covers the content but not the file name, so the number inside the signed text
    // has to agree with the number the file is stored under.
    if (declared == json->end() || !declared->is_number_integer() || declared->get<int64_t>() != version) {
        return std::nullopt;
    }
    const auto files = json->find("files");
    if (files == json->end() || !files->is_array()) return std::nullopt;
    // The first entry with the name decides; a later duplicate is not looked at.
    for (const auto& entry : *files) {
        if (!entry.is_object()) continue;
        const auto entryName = entry.find("name");
        if (entryName == entry.end() || !entryName->is_string() ||
            entryName->get_ref<const std::string&>() != name) {
            continue;
        }
        const auto size = entry.find("size");
        const auto sha = entry.find("sha256");
        if (size == entry.end() || !size->is_number_unsigned() || sha == entry.end() || !sha->is_string()) {
            // A listing that names the file but cannot vouch for it matches no bytes.
            return ListedFile{UINT64_MAX, {}};
        }
        return ListedFile{size->get<uint64_t>(), sha->get<std::string>()};
    }
    return std::nullopt;
}

}  // namespace

// The signature is not verified here, only required to be present. Check verifies it whenever the
// manifest is used.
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
    const auto json = Engine::JsonReader::Parse<nlohmann::json>(*text);
    if (!json || !json->is_object() || !json->contains("resourceVersion") ||
        !(*json)["resourceVersion"].is_number_integer()) {
        return fail("the manifest names no resource version");
    }
    // Formatting the parsed number gives the canonical spelling that KeptVersions requires of a
    // file name.
    const std::string version = std::to_string((*json)["resourceVersion"].get<int64_t>());
    const fs::path kept = folder / kFolder;
    // A folder that already exists is not an error, so older manifests stay beside the new one.
    fs::create_directories(kept, ec);
    if (ec) return fail("cannot create " + kept.string() + ": " + ec.message());
    fs::rename(manifest, kept / (version + ".json"), ec);
    // The signature moves only after the manifest has moved. Check needs both files, so a manifest
    // standing alone vouches for nothing.
    if (!ec) fs::rename(signature, kept / (version + ".sig"), ec);
    if (ec) return fail("cannot keep the manifest: " + ec.message());
    return true;
}

AppliedManifests::Verdict AppliedManifests::Check(const fs::path& folder, std::string_view relativeName,
                                                  std::span<const uint8_t> bytes,
                                                  std::string_view publicKeyBase64) {
    // The key is settled before any file is touched, so an undecodable key or one of the wrong
    // length gives NoKey whatever the folder holds.
    const std::optional<std::vector<uint8_t>> key = Crypto::Base64::Decode(publicKeyBase64);
    if (!key || key->size() != Crypto::Ed25519::kPublicKeySize) return Verdict::NoKey;

    for (const int64_t version : KeptVersions(folder / kFolder)) {
        const fs::path base = folder / kFolder / std::to_string(version);
        const std::optional<std::string> manifest =
            ReadWhole(fs::path(base).concat(".json"), kMaxManifestBytes);
        const std::optional<std::string> signature =
            ReadWhole(fs::path(base).concat(".sig"), kMaxManifestBytes);
        if (!manifest || !signature) continue;
        // Verification comes before parsing, so text that the key does not vouch for never reaches
        // the JSON reader.
        if (!Crypto::Ed25519::Verify(*key, AsBytes(*manifest), AsBytes(*signature))) continue;
        const std::optional<ListedFile> listed = FindListed(*manifest, version, relativeName);
        if (!listed) continue;
        // The size is compared first, so the hash is computed only when the sizes agree. A
        // difference ends the search: if versions 12 and 9 list the file with 100 and 90 bytes,
        // the 90-byte file is a Mismatch, although version 9 would accept it.
        if (listed->size != bytes.size() || listed->sha256 != Crypto::Sha256::Hex(bytes))
            return Verdict::Mismatch;
        return Verdict::Verified;
    }
    return Verdict::NotListed;
}
