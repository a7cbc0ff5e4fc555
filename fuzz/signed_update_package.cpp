// Signed update packages through the native unpack library. The input is a manifest text, a NUL
// byte and zip bytes; the target puts the manifest into the zip as "manifest.json", signs it with
// a fixed key as "manifest.sig" (so the fuzzer reaches past the signature) and unpacks the result
// into a fresh destination that holds a link to a folder outside it. When the zip bytes are no
// archive, the package holds the manifest and its signature only. Whatever the input, the library
// returns one of its codes, writes nothing outside the destination, never writes through the link,
// leaves no temporary file, and a package refused before writing leaves the destination as it was.

#include <openssl/evp.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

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

// The codes that can only come once writing has begun; every other refusal comes before it.
const std::set<int> kWhileWriting = {
    FC_OK,        FC_ERR_SIZE_MISMATCH,       FC_ERR_UNSUPPORTED,   FC_ERR_READ,
    FC_ERR_WRITE, FC_ERR_LINK_IN_DESTINATION, FC_ERR_HASH_MISMATCH,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = Prepare();
    static const std::string publicKey = FuzzPublicKeyBase64();

    const std::string_view input = Fuzz::AsText(data, size);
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

    fs::remove_all(folders.destination);
    fs::create_directory(folders.destination);
    fs::create_directory_symlink(folders.parent / "outside", folders.destination / "Data");
    const auto outsideBefore = Fuzz::FolderTree(folders.parent, folders.destination);
    const auto destinationBefore = Fuzz::FolderTree(folders.destination);

    // Small limits keep a bomb from filling the disk of the fuzzing machine.
    const int code = TOOLUnCompressSignedWithLimits(folders.package.c_str(), folders.destination.c_str(),
                                                    publicKey.c_str(), 1000, uint64_t{4} << 20);

    Fuzz::Check(Fuzz::IsDocumentedUnpackCode(code, true), "the library returned a code it does not document");
    Fuzz::Check(code != FC_ERR_NO_KEY && code != FC_ERR_BAD_SIGNATURE,
                "the fuzz key's signature was refused");
    Fuzz::Check(Fuzz::FolderTree(folders.parent, folders.destination) == outsideBefore,
                "something outside the destination changed");
    Fuzz::Check(fs::is_symlink(folders.destination / "Data"), "the link in the destination was replaced");
    if (kWhileWriting.count(code) == 0) {
        Fuzz::Check(Fuzz::FolderTree(folders.destination) == destinationBefore,
                    "a package refused before writing changed the destination");
    }
    if (code == FC_OK) {
        Fuzz::Check(fs::file_size(folders.destination / "manifest.sig") == 64,
                    "the signature was not written");
    }
    for (const auto& item : fs::recursive_directory_iterator(folders.destination)) {
        Fuzz::Check(item.path().filename().string().rfind(".fc-", 0) != 0,
                    "a temporary file was left behind");
    }
    return 0;
}
