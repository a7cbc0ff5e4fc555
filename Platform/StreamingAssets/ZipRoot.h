#pragma once

// Packed files in a zip archive, optionally below a folder of it (an app package keeps its
// packed files under "assets/"). The archive is opened once, with its consistency checked, and
// its entries are indexed by their checked names: an entry whose name RelativePath refuses, a
// folder entry and a link entry are never found, and of two entries with one name the first
// wins. A read checks the entry's CRC and size.

#include <map>
#include <string>

#include "Platform/StreamingAssets/PackedRoot.h"

struct zip;

namespace StreamingAssets {

class ZipRoot : public PackedRoot {
public:
    // `folder` is a checked relative folder inside the archive, or empty for its top. Raises
    // ReaderError when the archive cannot be opened or is not a consistent zip.
    ZipRoot(const std::string& archive, const std::string& folder);
    ~ZipRoot() override;
    ZipRoot(const ZipRoot&) = delete;
    ZipRoot& operator=(const ZipRoot&) = delete;

    bool Exists(const std::vector<std::string>& components) const override;
    std::optional<std::vector<uint8_t>> Read(const std::vector<std::string>& components) const override;

private:
    static std::string Join(const std::vector<std::string>& components);

    zip* archive_ = nullptr;
    std::map<std::string, uint64_t> entries_;
};

}  // namespace StreamingAssets
