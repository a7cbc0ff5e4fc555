#pragma once

// The manifest of a signed update package and the checks around it: the public key's text, the
// Ed25519 signature over the manifest's exact bytes and the manifest's JSON form
//
//   {"resourceVersion":1002,"files":[{"name":"Update.ver","size":17,"sha256":"9f86..."}]}
//
// Each step answers FC_OK or its refusal code (TOOLUnCompress.h) and never throws:
//
//   Unpack::PackageManifest::Key key;
//   if (Unpack::PackageManifest::DecodePublicKey(text, key) != FC_OK) ...      // FC_ERR_NO_KEY
//   if (!Unpack::PackageManifest::Verify(key, manifestBytes, signature)) ...   // FC_ERR_BAD_SIGNATURE
//   Unpack::PackageManifest manifest;
//   if (manifest.Parse(manifestBytes) != FC_OK) ...                           // FC_ERR_BAD_MANIFEST
//
// Parse checks the form only (types, exact key sets, hash text, unique names); whether a name is
// a safe path is the unpacker's check, made with the same rules as for the package's entries.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Unpack {

class PackageManifest {
public:
    static constexpr const char* kManifestName = "manifest.json";
    static constexpr const char* kSignatureName = "manifest.sig";
    // Far above the manifest of any real package (about 130 bytes a file).
    static constexpr uint64_t kMaxManifestBytes = uint64_t{16} << 20;
    static constexpr size_t kSignatureBytes = 64;
    // The form nests three deep; anything deeper is refused before the parser sees it.
    static constexpr int kMaxDepth = 8;

    using Key = std::array<uint8_t, 32>;
    using Digest = std::array<uint8_t, 32>;

    struct File {
        uint64_t size = 0;
        Digest sha256{};
    };

    // Standard base64 of exactly 32 bytes, padded; white space around it (a key file's line end)
    // is ignored.
    static int DecodePublicKey(const char* text, Key& key) noexcept;
    static bool Verify(const Key& key, std::string_view message, std::string_view signature) noexcept;

    int Parse(std::string_view text) noexcept;

    int64_t ResourceVersion() const { return resourceVersion_; }
    const std::map<std::string, File>& Files() const { return files_; }

private:
    int64_t resourceVersion_ = 0;
    std::map<std::string, File> files_;
};

}  // namespace Unpack
