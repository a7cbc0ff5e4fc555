#pragma once

// One root of packed files: a folder (FolderRoot) or a zip archive (ZipRoot). Paths handed in
// have already passed RelativePath and are given as their components.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace StreamingAssets {

class PackedRoot {
public:
    virtual ~PackedRoot() = default;

    // A regular file at the path below the root.
    virtual bool Exists(const std::vector<std::string>& components) const = 0;
    // Its bytes, or nullopt when there is none; raises ReaderError when it is there but cannot
    // be read whole.
    virtual std::optional<std::vector<uint8_t>> Read(const std::vector<std::string>& components) const = 0;
};

}  // namespace StreamingAssets
