#include "tests/faults/VersionFolderCheck.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "Platform/Unpack/PackageManifest.h"
#include "Platform/Unpack/TOOLUnCompress.h"

namespace Faults {

namespace fs = std::filesystem;

namespace {

// ok tells whether the file could be opened, which keeps a missing file apart from an empty one;
// both return an empty string.
std::string ReadAll(const fs::path& file, bool* ok) {
    std::ifstream in(file, std::ios::binary);
    *ok = static_cast<bool>(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Ed25519 hashes the message itself, so no digest is named and the whole message goes through the
// one-shot EVP_DigestVerify. A key of the wrong length gives a null key and thus false. Only a
// result of 1 counts, since errors may be reported as 0 or as a negative number.
bool SignatureHolds(const std::vector<uint8_t>& publicKey, const std::string& message,
                    const std::string& signature) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

struct Listed {
    uint64_t size = 0;
    std::string sha256;
};

// Takes the state by value, so the leftover flags already gathered survive, while the version and
// the module hash are cleared. A module hash noted before a later file failed therefore never
// leaves with a Mixed or Unverified state.
FolderState Found(FolderState::Kind kind, std::string problem, FolderState state) {
    state.kind = kind;
    state.problem = std::move(problem);
    state.version = 0;
    state.moduleSha256.clear();
    return state;
}

}  // namespace

const char* FolderState::Name(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Verified:
            return "verified";
        case Kind::Mixed:
            return "MIXED";
        case Kind::Unverified:
            return "UNVERIFIED";
    }
    return "?";
}

VersionFolderCheck::VersionFolderCheck(std::vector<uint8_t> publicKey, std::string appVersion)
    : publicKey_(std::move(publicKey)), appVersion_(std::move(appVersion)) {}

namespace {

std::string Hex(const Unpack::PackageManifest::Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : digest) {
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0x0F]);
    }
    return hex;
}

}  // namespace

std::string VersionFolderCheck::Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half of the byte first, then the low half: 0x3F becomes "3f". A SHA-256 digest of
        // 32 bytes gives 64 lowercase characters, the form compared with the manifests as plain
        // text.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

FolderState VersionFolderCheck::Check(const fs::path& persistentFolder) const {
    try {
        return CheckFolder(persistentFolder);
    } catch (const std::exception& e) {
        // Signed manifests of another form than the packaging tool writes.
        FolderState state;
        state.kind = FolderState::Kind::Unverified;
        state.problem = std::string("unreadable manifest: ") + e.what();
        return state;
    }
}

FolderState VersionFolderCheck::CheckFolder(const fs::path& persistentFolder) const {
    using Kind = FolderState::Kind;
    FolderState state;
    std::error_code ec;
    state.stagingLeft = fs::exists(fs::symlink_status(persistentFolder / "Version.staging", ec));
    state.downloadLeft = fs::exists(fs::symlink_status(persistentFolder / "Update", ec));
    const fs::path folder = persistentFolder / "Version";
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (!fs::exists(status)) return state;
    if (!fs::is_directory(status)) return Found(Kind::Unverified, "Version is not a folder", state);

    bool ok = false;
    const std::string versionText = ReadAll(folder / "Update.ver", &ok);
    int version = 0;
    const std::string prefix = appVersion_ + ",";
    if (!ok || versionText.rfind(prefix, 0) != 0) return Found(Kind::Mixed, "no readable Update.ver", state);
    try {
        size_t used = 0;
        version = std::stoi(versionText.substr(prefix.size()), &used);
    } catch (const std::exception&) {
        return Found(Kind::Mixed, "Update.ver names no version", state);
    }

    // Every kept manifest must verify; each file's entry is the one of the newest listing it, and
    // the older entries tell a file left from an earlier version from a foreign one.
    std::map<int, Unpack::PackageManifest> manifests;
    const fs::path kept = folder / "_manifests";
    if (fs::is_directory(fs::symlink_status(kept, ec))) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kept, ec)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
                return Found(Kind::Unverified, "not a plain file: _manifests/" + name, state);
            if (entry.path().extension() == ".sig") continue;
            if (entry.path().extension() != ".json")
                return Found(Kind::Unverified, "unlisted file: _manifests/" + name, state);
            const std::string text = ReadAll(entry.path(), &ok);
            const std::string signature = ReadAll(fs::path(entry.path()).replace_extension(".sig"), &ok);
            if (!ok || !SignatureHolds(publicKey_, text, signature))
                return Found(Kind::Unverified, "manifest does not verify: " + name, state);
            // The launcher's and the unpack library's own reader.
            Unpack::PackageManifest manifest;
            if (manifest.Parse(text) != FC_OK)
                return Found(Kind::Unverified, "manifest of another form: " + name, state);
            if (std::to_string(manifest.ResourceVersion()) != entry.path().stem().string())
                return Found(Kind::Unverified, "manifest names another version: " + name, state);
            manifests[static_cast<int>(manifest.ResourceVersion())] = std::move(manifest);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(kept, ec)) {
            if (entry.path().extension() == ".sig" &&
                !fs::exists(fs::path(entry.path()).replace_extension(".json"), ec))
                return Found(Kind::Unverified, "signature without manifest: " + entry.path().string(), state);
        }
    }
    if (manifests.empty()) return Found(Kind::Unverified, "no kept manifest", state);
    if (manifests.rbegin()->first != version)
        return Found(Kind::Mixed,
                     "Update.ver names " + std::to_string(version) + ", the newest manifest " +
                         std::to_string(manifests.rbegin()->first),
                     state);

    std::map<std::string, Listed> newest;
    std::map<std::string, std::set<std::string>> older;
    for (auto it = manifests.rbegin(); it != manifests.rend(); ++it) {
        for (const auto& [listedName, file] : it->second.Files()) {
            const std::string name(listedName);
            const Listed listed{file.size, Hex(file.sha256)};
            if (newest.count(name) == 0) {
                newest[name] = listed;
            } else {
                older[name].insert(listed.sha256);
            }
        }
    }

    std::set<std::string> seen;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().lexically_relative(folder).generic_string();
        const fs::file_status entry = it->symlink_status(ec);
        if (fs::is_directory(entry)) continue;
        if (!fs::is_regular_file(entry)) return Found(Kind::Unverified, "not a plain file: " + name, state);
        if (name.rfind("_manifests/", 0) == 0) continue;
        auto listed = newest.find(name);
        if (listed == newest.end()) return Found(Kind::Unverified, "unlisted file: " + name, state);
        const std::string bytes = ReadAll(it->path(), &ok);
        const std::string sha = Sha256Hex(bytes);
        if (bytes.size() != listed->second.size || sha != listed->second.sha256) {
            if (older[name].count(sha) != 0) return Found(Kind::Mixed, "an older version of " + name, state);
            return Found(Kind::Unverified, "content no manifest lists: " + name, state);
        }
        if (name == kModule) state.moduleSha256 = sha;
        seen.insert(name);
    }
    if (ec) return Found(Kind::Unverified, "cannot list the folder: " + ec.message(), state);
    for (const auto& [name, listed] : newest) {
        if (seen.count(name) == 0) return Found(Kind::Mixed, "missing: " + name, state);
    }
    state.kind = Kind::Verified;
    state.version = version;
    return state;
}

}  // namespace Faults
