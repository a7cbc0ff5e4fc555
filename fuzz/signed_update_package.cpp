// Signed update packages through the native unpack library, with the manifest signed by a fixed
// fuzz key so that the fuzzer reaches past the signature. Two forms of input:
//
// - One that starts with "{" is a manifest text, a NUL byte and zip bytes; the target puts the
//   manifest into the zip as "manifest.json" and its signature as "manifest.sig". When the zip
//   bytes are no archive, the package holds the manifest and its signature only.
// - Any other is a recipe for a package built from it (Fuzz::BuiltPackage: names the library must
//   keep apart from its own files, lying headers, data descriptors, data repeated up to megabytes
//   for the threaded path), then a byte that bends the manifest the target writes for it (a file
//   left out, a hash or a size that differs, a file too many) and the manifest's position.
//
// The package is unpacked into a destination planted like a staging copy (a link to a folder
// outside, a hard link shared with a file outside, a folder of the library's holding form that is
// not its own). Whatever the input, the library returns one of its codes, the fuzz key's signature
// is accepted and nothing outside the destination changes, byte for byte. A refused package
// leaves the destination byte for byte as it was; an unpacked one leaves exactly what it holds
// over what was there, the manifest and its signature included.

#include <openssl/evp.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Crypto/Sha256.h"
#include "Platform/Unpack/TOOLUnCompress.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/UnpackFuzzing.h"

namespace fs = std::filesystem;

namespace {

using Folders = Fuzz::UnpackFolders;

const Folders& Prepare() {
    static const Folders folders = Folders::Make("fuzz-signed-update-package");
    return folders;
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The fuzz key: a fixed private seed, so that a kept input replays with the same signature.
EVP_PKEY* FuzzKey() {
    static const std::unique_ptr<EVP_PKEY, KeyFree> key = [] {
        uint8_t seed[32];
        for (int i = 0; i < 32; ++i) seed[i] = static_cast<uint8_t>(0x5a ^ (i * 7));
        return std::unique_ptr<EVP_PKEY, KeyFree>(
            EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, sizeof seed));
    }();
    Fuzz::Check(key != nullptr, "the fuzz key could not be made");
    return key.get();
}

std::string FuzzPublicKeyBase64() {
    uint8_t raw[32];
    size_t length = sizeof raw;
    Fuzz::Check(EVP_PKEY_get_raw_public_key(FuzzKey(), raw, &length) == 1 && length == 32,
                "the fuzz key has no public half");
    unsigned char text[64] = {};
    EVP_EncodeBlock(text, raw, 32);
    return reinterpret_cast<const char*>(text);
}

std::string Sign(std::string_view message) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t length = sizeof signature;
    Fuzz::Check(
        context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, FuzzKey()) == 1 &&
            EVP_DigestSign(context.get(), signature, &length,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1,
        "signing with the fuzz key failed");
    return {reinterpret_cast<const char*>(signature), length};
}

bool AddBuffer(zip_t* archive, const char* name, std::string_view data) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (source == nullptr) return false;
    if (zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// The zip bytes with the manifest and its signature put in; false when libzip cannot do it.
bool AddManifest(const fs::path& package, int flags, std::string_view manifest, std::string_view signature) {
    int error = 0;
    zip_t* archive = zip_open(package.c_str(), flags, &error);
    if (archive == nullptr) return false;
    if (!AddBuffer(archive, "manifest.json", manifest) || !AddBuffer(archive, "manifest.sig", signature) ||
        zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

// Room for the threaded path (4 MiB of files) and a bomb's first megabytes, no more.
constexpr uint64_t kMaxTotalBytes = uint64_t{16} << 20;
constexpr size_t kMaxEntryBytes = size_t{3} << 20;
constexpr size_t kMaxBuiltEntries = 8;

// The package of the first input form; its entries are read back from the written file.
void WriteFromManifestAndZip(const Folders& folders, std::string_view input) {
    const size_t split = input.find('\0');
    const std::string_view manifest = input.substr(0, split);
    const std::string_view zipBytes =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const std::string signature = Sign(manifest);
    fs::remove(folders.package);
    Fuzz::WriteFile(folders.package, zipBytes);
    if (zipBytes.empty() || !AddManifest(folders.package, 0, manifest, signature)) {
        fs::remove(folders.package);
        Fuzz::Check(AddManifest(folders.package, ZIP_CREATE | ZIP_TRUNCATE, manifest, signature),
                    "a package of the manifest alone could not be written");
    }
}

// The package of a recipe, with a manifest of its files as the packaging tool writes it unless
// the next byte bends it; answers the entries the package holds.
std::vector<Fuzz::HeldEntry> WriteFromRecipe(const Folders& folders, const uint8_t* data, size_t size,
                                             bool& large) {
    FuzzedDataProvider recipe(data, size);
    Fuzz::BuiltPackage built = Fuzz::BuiltPackage::From(recipe, kMaxBuiltEntries, kMaxEntryBytes);
    large = built.Large();
    const uint8_t bend = recipe.ConsumeIntegral<uint8_t>();
    const size_t position = recipe.ConsumeIntegralInRange<size_t>(0, 3);
    nlohmann::json files = nlohmann::json::array();
    bool first = true;
    for (const Fuzz::BuiltPackage::Entry& entry : built.Entries()) {
        if (entry.folder || entry.name == "manifest.json" || entry.name == "manifest.sig") continue;
        const bool bent = first;
        first = false;
        if (bent && (bend & 1) != 0) continue;
        std::string hash = Crypto::Sha256::Hex(entry.data);
        if (bent && (bend & 2) != 0) hash[0] = hash[0] == '0' ? '1' : '0';
        // The declared size, lie included, so that a lie passes the manifest and meets the data.
        uint64_t listedSize = entry.data.size() + entry.sizeLie;
        if (bent && (bend & 4) != 0) ++listedSize;
        files.push_back({{"name", entry.name}, {"size", listedSize}, {"sha256", hash}});
    }
    if ((bend & 8) != 0) {
        files.push_back({{"name", "extra.bin"}, {"size", 1}, {"sha256", Crypto::Sha256::Hex("x")}});
    }
    const nlohmann::json document = {{"resourceVersion", 1002}, {"files", files}};
    const std::string manifest =
        document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    built.Insert(position, "manifest.sig", Sign(manifest));
    built.Insert(position, "manifest.json", manifest);
    Fuzz::WriteFile(folders.package, built.Finish());
    return built.Held();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = Prepare();
    static const std::string publicKey = FuzzPublicKeyBase64();

    const std::string_view input = Fuzz::AsText(data, size);
    std::optional<std::vector<Fuzz::HeldEntry>> held;
    bool large = false;
    if (input.substr(0, 1) == "{") {
        WriteFromManifestAndZip(folders, input);
    } else {
        held = WriteFromRecipe(folders, data, size, large);
    }
    folders.PlantDestination();
    const auto outside = Fuzz::ContentTree(folders.parent, folders.destination);
    const auto before = Fuzz::ContentTree(folders.destination);

    const int code = TOOLUnCompressSignedWithLimits(folders.package.c_str(), folders.destination.c_str(),
                                                    publicKey.c_str(), 1000, kMaxTotalBytes);
    Fuzz::NoteUnpackCode(code, large);

    Fuzz::Check(Fuzz::IsDocumentedUnpackCode(code, true), "the library returned a code it does not document");
    Fuzz::Check(code != FC_ERR_NO_KEY && code != FC_ERR_BAD_SIGNATURE,
                "the fuzz key's signature was refused");
    if (!Fuzz::CheckUnpackOutcome(code, folders, outside, before, std::move(held))) return 0;
    Fuzz::Check(fs::file_size(folders.destination / "manifest.sig") == 64, "the signature was not written");
    return 0;
}
