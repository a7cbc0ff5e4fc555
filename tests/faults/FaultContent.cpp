#include "tests/faults/FaultContent.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "tests/Platform/Unpack/TestPackage.h"
#include "tests/faults/VersionFolderCheck.h"
#include "tools/Ed25519Signer.h"
#include "tools/UpdatePackageWriter.h"

namespace Faults {

namespace fs = std::filesystem;

namespace {

// Throws on a file that cannot be opened, so a wrong input path stops the setup instead of passing
// on as empty content.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("FaultContent: cannot read " + file.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of its statement, so the bytes are flushed before a
// later read of the same file.
void WriteAll(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes that do not compress, so the download takes several 1 MiB fragments.
std::string RandomBytes(size_t size, uint32_t seed) {
    // The standard fixes this generator's sequence, so a seed yields the same bytes in each run.
    // One draw is spent per byte, of which the low eight bits are kept.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// The name goes in without JSON escaping, so it must hold no quotes or backslashes.
std::string Entry(const std::string& name, uint64_t size, const std::string& sha256) {
    return "{\"name\":\"" + name + "\",\"size\":" + std::to_string(size) + ",\"sha256\":\"" + sha256 + "\"}";
}

// Sizes and digests of `files` are computed from the data itself. `extraEntries` are finished
// entries, for content that is packed in another form than the manifest describes.
std::string ManifestOf(int version, const Files& files, const std::vector<std::string>& extraEntries = {}) {
    std::string text = "{\"resourceVersion\":" + std::to_string(version) + ",\"files\":[";
    bool first = true;
    for (const auto& [name, data] : files) {
        if (!first) text += ',';
        first = false;
        text += Entry(name, data.size(), VersionFolderCheck::Sha256Hex(data));
    }
    // Each extra entry brings its own leading comma, which relies on `files` not being empty.
    for (const std::string& entry : extraEntries) text += "," + entry;
    return text + "]}";
}

// The string holds raw signature bytes, zeros included, so its length must come from size() and
// not from a terminator.
std::string Signature(const Tools::Ed25519Signer& key, const std::string& text) {
    const std::vector<uint8_t> signature =
        key.Sign({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return std::string(signature.begin(), signature.end());
}

// A package written by the packaging tool itself.
std::string WritePackage(const fs::path& folder, int version, const Files& files,
                         const Tools::Ed25519Signer& key) {
    const fs::path stage = folder / ("stage-" + std::to_string(version));
    // Leftovers of an earlier stage would be packed too, because the writer takes the whole
    // folder.
    fs::remove_all(stage);
    for (const auto& [name, data] : files) WriteAll(stage / name, data);
    Tools::UpdatePackageWriter writer(version);
    writer.AddFolder(stage);
    const fs::path out = folder / ("package-" + std::to_string(version) + ".zip");
    writer.Write(out, key);
    fs::remove_all(stage);
    return ReadAll(out);
}

// The hostile forms of a road's package, each signed with the real key, so that only the
// unpack's own checks stand between them and the version folder.
std::map<std::string, std::string> HostilePackages(const fs::path& folder, int version, const Files& files,
                                                   const std::string& good, const Tools::Ed25519Signer& key,
                                                   const fs::path& absoluteEscape) {
    std::map<std::string, std::string> hostile;
    const fs::path file = folder / ("hostile-" + std::to_string(version) + ".zip");
    // Each call packs the manifest, the signature, the road's files and the extras into the same
    // file, so its bytes must be read back before the next call. `more` runs last and gets the
    // package itself, for entries that a name and data cannot express.
    auto write = [&](const std::string& manifest, const std::string& signature, const Files& extra,
                     auto&& more) {
        TestSupport::TestPackage package;
        package.File("manifest.json", manifest).File("manifest.sig", signature);
        for (const auto& [name, data] : files) package.File(name, data);
        for (const auto& [name, data] : extra) package.File(name, data);
        more(package);
        package.WriteTo(file);
    };
    const auto nothing = [](TestSupport::TestPackage&) {};

    const std::string manifest = ManifestOf(version, files);
    std::string badSignature = Signature(key, manifest);
    // One flipped bit keeps the signature's length, so it has to fail on its value and not on its
    // size.
    badSignature[10] = static_cast<char>(badSignature[10] ^ 0x01);
    write(manifest, badSignature, {}, nothing);
    hostile["tampered-signature"] = ReadAll(file);

    // Both escaping names are listed in the signed manifest with true sizes and digests, so
    // neither the signature nor the manifest gives a reason to refuse them; the name alone does.
    for (const auto& [kind, name] : std::vector<std::pair<std::string, std::string>>{
             {"zip-dotdot", "../escaped.txt"}, {"zip-absolute", absoluteEscape.string()}}) {
        const Files extra{{name, "escaped"}};
        Files all = files;
        all.insert(all.end(), extra.begin(), extra.end());
        const std::string listed = ManifestOf(version, all);
        write(listed, Signature(key, listed), extra, nothing);
        hostile[kind] = ReadAll(file);
    }

    {
        const std::string target = "/etc";
        // The manifest describes the link by its target text: size 4 and the digest of "/etc". A
        // check that takes the target for the file's content would find it matching.
        const std::string listed =
            ManifestOf(version, files,
                       {Entry("android/res/link", target.size(), VersionFolderCheck::Sha256Hex(target))});
        write(listed, Signature(key, listed), {},
              [&](TestSupport::TestPackage& package) { package.Link("android/res/link", target); });
        hostile["zip-symlink"] = ReadAll(file);
    }

    {
        // 64 MiB of zeros deflate to a few dozen KiB; the entry and the manifest claim 4 KiB.
        const std::string zeros(64u << 20, '\0');
        // The first 4096 bytes that inflate equal this string, so size and digest both match if
        // reading stops there. Only the output beyond the claimed size tells the entry apart.
        const std::string claimed(4096, '\0');
        const std::string listed = ManifestOf(
            version, files,
            {Entry("android/res/bomb.bin", claimed.size(), VersionFolderCheck::Sha256Hex(claimed))});
        write(listed, Signature(key, listed), {},
              [&](TestSupport::TestPackage& package) { package.Deflated("android/res/bomb.bin", zeros); });
        // The declared size is patched in the finished file, so this must come after the write and
        // before the read below.
        TestSupport::TestPackage::SetDeclaredSize(file, "android/res/bomb.bin", 4096);
        hostile["zip-bomb"] = ReadAll(file);
    }

    std::string corrupt = good;
    // XOR with a nonzero value changes each of the 64 bytes, while the length stays that of the
    // good package.
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    hostile["corrupt-bytes"] = corrupt;
    fs::remove(file);
    return hostile;
}

}  // namespace

// Holds no resource version, so both roads share this path for a given app version.
std::string Road::MaxVersionPath(const std::string& appVersion) const {
    return "/Res/android/" + appVersion + "/MaxResVersion.txt";
}

// For `to` 1001 the path ends in "/1001/ResVersion1001.xml".
std::string Road::ListPath(const std::string& appVersion) const {
    return "/Res/android/" + appVersion + "/" + std::to_string(to) + "/ResVersion" + std::to_string(to) +
           ".xml";
}

// The package lies beside the list in the target version's folder: the fresh road's ends in
// "/1001/res_1000_1001.zip".
std::string Road::PackagePath(const std::string& appVersion) const {
    return "/Res/android/" + appVersion + "/" + std::to_string(to) + "/" + packageName;
}

// Names a file only on a road with a fallback; with an empty `fallbackName` the path ends at the
// folder's slash.
std::string Road::FallbackPath(const std::string& appVersion) const {
    return "/Res/android/" + appVersion + "/" + std::to_string(to) + "/" + fallbackName;
}

// The size is a parameter, so the list can announce another size than the package really has. The
// fallback is listed with its true size.
std::string Road::List(uint64_t size) const {
    auto entry = [](int id, const std::string& name, uint64_t bytes) {
        return "    <Package id=\"" + std::to_string(id) + "\" name=\"" + name + "\" size=\"" +
               std::to_string(bytes) + "\"/>\n";
    };
    std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResVersion>\n  <AppName>\n" +
                       entry(from, packageName, size);
    // The id is the version a package starts from. The upgrade road thus lists 1001 for its own
    // package and 1000 for the fallback.
    if (!fallbackName.empty()) list += entry(1000, fallbackName, fallback.size());
    return list + "  </AppName>\n</ResVersion>\n";
}

FaultContent FaultContent::Create(const fs::path& runFolder, const Paths& paths) {
    FaultContent content;
    content.runFolder = runFolder;
    fs::create_directories(runFolder);
    content.certificates = TestSupport::TestCertificates::Create(runFolder / "certs");
    const Tools::Ed25519Signer key = Tools::Ed25519Signer::Generate();
    content.publicKey = key.PublicKey();
    content.publicKeyBase64 = key.PublicKeyBase64();
    content.absoluteEscape = fs::absolute(runFolder) / "escaped-absolute.txt";

    // The installation: the demo's resources and the app's own packed game.
    const fs::path install = runFolder / "install";
    fs::create_directories(install);
    fs::copy(paths.demo / "Resources", install / "Resources", fs::copy_options::recursive);
    WriteAll(install / "Resources" / "Version.txt", "ResVersion=1000\n");
    const std::string ownModule = ReadAll(paths.game / "eg1.bin");
    const std::string ownMetadata = ReadAll(paths.game / "tp1.bin");
    const std::string newModule = ReadAll(paths.updateGame / "eg1.bin");
    const std::string newMetadata = ReadAll(paths.updateGame / "tp1.bin");
    WriteAll(install / "StreamingAssets/android/clr/eg1.bin", ownModule);
    WriteAll(install / "StreamingAssets/android/clr/tp1.bin", ownMetadata);
    content.editions_[VersionFolderCheck::Sha256Hex(ownModule)] = "1";
    content.editions_[VersionFolderCheck::Sha256Hex(newModule)] = "2";

    content.baseSettings_ = nlohmann::json::parse(ReadAll(paths.demo / "settings.json"));
    content.appVersion = content.baseSettings_["app"]["version"].get<std::string>();
    content.channel = content.baseSettings_["java"]["channel"].get<std::string>();
    content.baseSettings_["app"]["reachability"] = "wifi";
    content.baseSettings_["folders"] = {{"persistentData", "data"},
                                        {"streamingAssets", (install / "StreamingAssets").string()},
                                        {"resources", (install / "Resources").string()}};
    content.baseSettings_["caBundle"] = content.certificates.caFile.string();
    content.baseSettings_["packagePublicKey"] = content.publicKeyBase64;
    content.configPath = "/clientCfg/700" + content.channel;
    content.config = ReadAll(paths.demo / "content" / "clientCfg" / ("700" + content.channel));

    const std::string version = content.appVersion;
    const Files fresh{{"Update.ver", version + ",1001"},
                      {"android/clr/eg1.bin", newModule},
                      {"android/clr/tp1.bin", newMetadata},
                      {"android/res/art.bin", RandomBytes(2621440, 1001)},
                      {"android/res/notes.txt", "notes of 1001\n"}};
    const Files upgrade{{"Update.ver", version + ",1002"},
                        {"android/clr/eg1.bin", ownModule},
                        {"android/clr/tp1.bin", ownMetadata},
                        {"android/res/art2.bin", RandomBytes(1572864, 1002)},
                        {"android/res/notes.txt", "notes of 1002, longer than before\n"}};
    const fs::path packages = runFolder / "packages";
    fs::create_directories(packages);
    Road first{"fresh", 1000, 1001, "res_1000_1001.zip", WritePackage(packages, 1001, fresh, key),
               {},      {},   {}};
    first.hostile = HostilePackages(packages, 1001, fresh, first.package, key, content.absoluteEscape);
    Road second{"upgrade", 1001, 1002, "res_1001_1002.zip", WritePackage(packages, 1002, upgrade, key),
                {},        {},   {}};
    second.hostile = HostilePackages(packages, 1002, upgrade, second.package, key, content.absoluteEscape);
    // An older package, signed and whole, replayed in the newer one's place.
    second.hostile["replayed-older"] = first.package;
    second.fallbackName = "res_1000_1002.zip";
    const fs::path fallbackFolder = packages / "fallback";
    fs::create_directories(fallbackFolder);
    second.fallback = WritePackage(fallbackFolder, 1002, upgrade, key);
    Road third = second;
    third.name = "drop";
    third.brokenStart = true;
    content.roads = {std::move(first), std::move(second), std::move(third)};
    return content;
}

// Works on a copy of the base settings, so trials do not affect one another. The {0} and {1} marks
// are left in the addresses as they are.
nlohmann::json FaultContent::Settings(const fs::path& persistent, int port) const {
    nlohmann::json settings = baseSettings_;
    settings["folders"]["persistentData"] = persistent.string();
    const std::string base = "https://127.0.0.1:" + std::to_string(port);
    settings["urls"] = {{"conf", base + "/clientCfg/{0}"},
                        {"confChannel", base + "/clientCfg/{0}{1}"},
                        {"update", base + "/Res"}};
    return settings;
}

std::string FaultContent::EditionOf(const std::string& moduleSha256) const {
    // No digest means no downloaded module, in which case the app's own game counts.
    if (moduleSha256.empty()) return "1";
    auto it = editions_.find(moduleSha256);
    // "?" equals no real edition, so a damaged or mixed module cannot pass for either game.
    return it == editions_.end() ? "?" : it->second;
}

}  // namespace Faults
