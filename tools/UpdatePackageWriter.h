#pragma once

// Writes an update package: a zip archive with the given files, "manifest.json" and
// "manifest.sig". The manifest lists every other entry with its size and SHA-256 (lower-case
// hex) and the package's resource version; the signature is Ed25519 over the manifest's exact
// bytes. Entries are written in name order, so the same input gives the same manifest.
//
//   Tools::UpdatePackageWriter writer(1002);
//   writer.AddFolder("content/1002");            // every regular file below, by relative name
//   writer.AddFile("Update.ver", "build/Update.ver");
//   writer.Write("out/res_1002.zip", Tools::Ed25519Signer::LoadPrivateKey("package.key"));
//
// The manifest:
//   {"resourceVersion":1002,"files":[{"name":"Update.ver","size":17,"sha256":"9f86..."}]}
//
// A name must be a relative path of plain components separated by "/" (no "..", ".", empty
// component, backslash or drive letter), must not be one of the manifest's own names and must be
// unique; AddFile and AddFolder throw std::invalid_argument otherwise. A link or other special
// file below a folder is refused the same way. Read and write failures throw std::runtime_error.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Tools {

class Ed25519Signer;

class UpdatePackageWriter {
public:
    static constexpr const char* kManifestName = "manifest.json";
    static constexpr const char* kSignatureName = "manifest.sig";

    explicit UpdatePackageWriter(int64_t resourceVersion) : resourceVersion_(resourceVersion) {}

    void AddFile(const std::string& name, const std::filesystem::path& source);
    void AddFolder(const std::filesystem::path& root);
    // The file added under `name`, if any.
    std::optional<std::filesystem::path> SourceOf(const std::string& name) const;

    // The manifest's text for the files added so far (hashes each file).
    std::string Manifest() const;

    void Write(const std::filesystem::path& output, const Ed25519Signer& signer) const;

private:
    int64_t resourceVersion_;
    std::map<std::string, std::filesystem::path> files_;
};

}  // namespace Tools
