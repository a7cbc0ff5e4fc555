#pragma once

// Packed files in a folder. The folder is opened once and every lookup walks down from that
// handle one component at a time without following links, so no path, however spelled, reaches
// a file outside the folder: a symbolic link anywhere below the root is treated as absent, and
// only regular files are read (a FIFO or device is absent too, and is never waited on).

#include <string>

#include "Platform/StreamingAssets/PackedRoot.h"

namespace StreamingAssets {

class FolderRoot : public PackedRoot {
public:
    // Raises ReaderError when the folder cannot be opened.
    explicit FolderRoot(const std::string& folder);
    ~FolderRoot() override;
    FolderRoot(const FolderRoot&) = delete;
    FolderRoot& operator=(const FolderRoot&) = delete;

    bool Exists(const std::vector<std::string>& components) const override;
    std::optional<std::vector<uint8_t>> Read(const std::vector<std::string>& components) const override;

private:
    // An open descriptor of the regular file at the path, or -1 when there is none.
    int OpenFile(const std::vector<std::string>& components) const;

    int folder_ = -1;
};

}  // namespace StreamingAssets
