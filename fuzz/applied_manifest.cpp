// Fuzzed bytes as a manifest kept in a version folder, signed with the package key so that the
// check reads it: the check never raises, vouches for a file only when the manifest carries the
// file's SHA-256, and never vouches through a manifest whose signature does not verify.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLauncher/AppliedManifests.h"
#include "EngineLauncher/LauncherSettings.h"
#include "Platform/Crypto/Sha256.h"
#include "fuzz/FuzzEnvironment.h"
#include "tools/Ed25519Signer.h"

namespace {

constexpr std::string_view kName = "android/clr/eg1.bin";
constexpr std::string_view kContents = "module";

const Tools::Ed25519Signer& Signer() {
    static const Tools::Ed25519Signer signer = Tools::Ed25519Signer::Generate();
    return signer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    const std::string_view manifest = Fuzz::AsText(data, size);
    const std::filesystem::path folder = env.Root() / "applied-manifest";
    std::filesystem::remove_all(folder);
    const std::filesystem::path kept = folder / AppliedManifests::kFolder;

    const std::vector<uint8_t> signature = Signer().Sign({data, size});
    Fuzz::WriteFile(kept / "7.json", manifest);
    Fuzz::WriteFile(kept / "7.sig",
                    std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(kContents.data()),
                                         kContents.size());
    const std::optional<LauncherSettings::PackageKey> key =
        LauncherSettings::DecodePackageKey(Signer().PublicKeyBase64());

    const AppliedManifests::Verdict signed_ = AppliedManifests::Check(folder, kName, bytes, key);
    if (signed_ == AppliedManifests::Verdict::Verified) {
        // The check's own capped reader took this text, so the plain parse below stays shallow.
        const nlohmann::json json = nlohmann::json::parse(manifest, nullptr, false);
        bool listed = false;
        if (json.is_object() && json.contains("files") && json["files"].is_array()) {
            const auto text = [](const nlohmann::json& entry, const char* field) {
                const auto found = entry.find(field);
                return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
            };
            for (const auto& entry : json["files"]) {
                listed = listed || (entry.is_object() && text(entry, "name") == kName &&
                                    text(entry, "sha256") == Crypto::Sha256::Hex(bytes));
            }
        }
        Fuzz::Check(listed, "a file was vouched for by a manifest that does not list its name and hash");
    }
    Fuzz::Check(signed_ != AppliedManifests::Verdict::NoKey, "a usable key was taken for none");

    std::vector<uint8_t> broken = signature;
    broken[0] ^= 0x01;
    Fuzz::WriteFile(kept / "7.sig",
                    std::string_view(reinterpret_cast<const char*>(broken.data()), broken.size()));
    Fuzz::Check(AppliedManifests::Check(folder, kName, bytes, key) == AppliedManifests::Verdict::NotListed,
                "a manifest with a broken signature was read");
    return 0;
}
