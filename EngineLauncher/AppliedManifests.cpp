#include "EngineLauncher/AppliedManifests.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "Platform/Engine/JsonReader.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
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
    const auto json = Engine::JsonReader::Parse<nlohmann::json>(*text);
    if (!json || !json->is_object() || !json->contains("resourceVersion") ||
        !(*json)["resourceVersion"].is_number_integer()) {
        return fail("the manifest names no resource version");
    }
    const std::string version = std::to_string((*json)["resourceVersion"].get<int64_t>());
    const fs::path kept = folder / kFolder;
    fs::create_directories(kept, ec);
    if (ec) return fail("cannot create " + kept.string() + ": " + ec.message());
    fs::rename(manifest, kept / (version + ".json"), ec);
    if (!ec) fs::rename(signature, kept / (version + ".sig"), ec);
    if (ec) return fail("cannot keep the manifest: " + ec.message());
    return true;
}

AppliedManifests::Verdict AppliedManifests::Check(const fs::path& /*folder*/, std::string_view /*relativeName*/,
                                                  std::span<const uint8_t> /*bytes*/,
                                                  std::string_view /*publicKeyBase64*/) {
    return Verdict::NotListed;
}
