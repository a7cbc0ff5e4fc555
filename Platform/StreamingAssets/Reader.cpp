/*
 * Holds the one open root of packed files and sends lookups to it. Init picks a folder or archive
 * root from the form of the path and the file type. Exists and Read then split the relative path
 * before the root sees it, so both kinds of root receive only accepted components. Without a root,
 * lookups answer as they do for an absent file.
 */
#include "Platform/StreamingAssets/Reader.h"

#include <sys/stat.h>

#include <memory>

#include "Platform/StreamingAssets/FolderRoot.h"
#include "Platform/StreamingAssets/PackedRoot.h"
#include "Platform/StreamingAssets/ReaderError.h"
#include "Platform/StreamingAssets/RelativePath.h"
#include "Platform/StreamingAssets/ZipRoot.h"

namespace StreamingAssets {

namespace {

std::unique_ptr<PackedRoot>& Root() {
    static std::unique_ptr<PackedRoot> root;
    return root;
}

// The separator between an archive and a folder inside it.
constexpr std::string_view kInsideArchive = "!/";

std::unique_ptr<PackedRoot> OpenRoot(const std::string& path) {
    if (path.empty()) throw ReaderError("streaming assets: no streaming-assets path");
    // For "/data/app/base.apk!/assets" the split is at 18, giving the archive "/data/app/base.apk"
    // and the folder "assets". This comes before stat because the combined form is not a file
    // system path.
    if (const size_t split = path.find(kInsideArchive); split != std::string::npos) {
        const std::string archive = path.substr(0, split);
        const std::string_view inside = std::string_view(path).substr(split + kInsideArchive.size());
        std::string folder;
        // Nothing after "!/" means the whole archive; Normalize would refuse the empty string.
        if (!inside.empty()) {
            auto checked = RelativePath::Normalize(inside);
            if (!checked) throw ReaderError("streaming assets: not a folder inside an archive: " + path);
            folder = std::move(*checked);
        }
        return std::make_unique<ZipRoot>(archive, folder);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw ReaderError("streaming assets: no folder or archive at " + path);
    }
    if (S_ISDIR(info.st_mode)) return std::make_unique<FolderRoot>(path);
    if (S_ISREG(info.st_mode)) return std::make_unique<ZipRoot>(path, "");
    throw ReaderError("streaming assets: no folder or archive at " + path);
}

}  // namespace

bool Reader::Init(const std::string& streamingAssetsPath) {
    if (Root()) return false;
    // OpenRoot finishes before the assignment, so when it throws the root stays null and Init can
    // be tried again.
    Root() = OpenRoot(streamingAssetsPath);
    return true;
}

bool Reader::IsInitialized() { return Root() != nullptr; }

bool Reader::Exists(std::string_view relativePath) {
    if (!Root()) return false;
    const auto components = RelativePath::Split(relativePath);
    return components && Root()->Exists(*components);
}

std::optional<std::vector<uint8_t>> Reader::Read(std::string_view relativePath) {
    if (!Root()) return std::nullopt;
    const auto components = RelativePath::Split(relativePath);
    if (!components) return std::nullopt;
    return Root()->Read(*components);
}

void Reader::ResetForTests() { Root().reset(); }

}  // namespace StreamingAssets
