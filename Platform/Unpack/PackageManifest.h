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
// a safe path is the unpacker's check, made with the same rules as for the package's entries. A
// key given twice in one object counts once, with its last value, as in any JSON reader's
// document. The files are read straight from the text, without a document of the whole
// manifest, and kept as one buffer of names and one sorted list of records, since a package
// may list tens of thousands of files.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // Whether the text's arrays and objects nest at most kMaxDepth deep (strings skipped): the
    // reader's own gate, one pass over the text.
    static bool WithinNestingCap(std::string_view text);

    using Key = std::array<uint8_t, 32>;
    using Digest = std::array<uint8_t, 32>;

    struct File {
        uint64_t size = 0;
        Digest sha256{};
    };

    // One listed file: its name (a view into the manifest's buffer of names) and its record.
    struct Listed {
        std::string_view first;
        File second;
    };

    // The listed files, sorted by name.
    class FileList {
    public:
        using const_iterator = std::vector<Listed>::const_iterator;
        explicit FileList(const std::vector<Listed>& files) : files_(&files) {}
        const_iterator begin() const { return files_->begin(); }
        const_iterator end() const { return files_->end(); }
        size_t size() const { return files_->size(); }
        bool empty() const { return files_->empty(); }
        // The file named `name`, or end().
        const_iterator find(std::string_view name) const;

    private:
        const std::vector<Listed>* files_;
    };

    PackageManifest() = default;
    PackageManifest(const PackageManifest& other);
    PackageManifest(PackageManifest&& other) noexcept;
    PackageManifest& operator=(const PackageManifest& other);
    PackageManifest& operator=(PackageManifest&& other) noexcept;
    ~PackageManifest() = default;

    // Standard base64 of exactly 32 bytes, padded; white space around it (a key file's line end)
    // is ignored.
    static int DecodePublicKey(const char* text, Key& key) noexcept;
    static bool Verify(const Key& key, std::string_view message, std::string_view signature) noexcept;

    int Parse(std::string_view text) noexcept;

    int64_t ResourceVersion() const { return resourceVersion_; }
    FileList Files() const { return FileList(files_); }

private:
    // Points the names of the files copied or moved from a manifest whose buffer began at `base`
    // into this manifest's buffer.
    void Rebase(const char* base) noexcept;

    int64_t resourceVersion_ = 0;
    std::string names_;
    std::vector<Listed> files_;
};

}  // namespace Unpack
