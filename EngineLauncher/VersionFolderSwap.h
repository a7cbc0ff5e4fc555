#pragma once

// The durable replace of the version folder, and its durable removal.
//
//   std::string problem;
//   if (!VersionFolderSwap::Exchange(stagingFolder, versionFolder, &problem)) { ... }
//   // versionFolder now holds what staging held, durably; staging holds the old tree.
//
//   VersionFolderSwap::MoveAside(versionFolder, stagingFolder, &problem);   // then remove it
//
// A power cut keeps what was flushed and nothing else: a file's data written since its last
// flush may read as empty, and a folder's entries made since its last flush may vanish. So the
// staging folder's whole tree is flushed before the exchange, and the parent after it, before
// the caller counts the update as applied or removes the old tree. A cut at any moment then
// leaves either the old version folder or the complete new one under the version folder's name.
//
// Pure file work on the calling thread; the flushes block until the device has the data.

#include <filesystem>
#include <string>

class VersionFolderSwap {
public:
    VersionFolderSwap() = delete;

    // Flushes everything below `staging`, puts it in the place of `version` in one rename (an
    // exchange when `version` exists, so `staging` then holds the old tree) and flushes their
    // parent. False, with `problem` filled, when any of it fails; a failure before the rename
    // leaves both folders as they were.
    static bool Exchange(const std::filesystem::path& staging, const std::filesystem::path& version,
                         std::string* problem);

    // Moves `folder` to the free name `aside` in one rename and flushes the parent, so that a
    // removal of `aside` cut short never leaves half a folder under the old name.
    static bool MoveAside(const std::filesystem::path& folder, const std::filesystem::path& aside,
                          std::string* problem);

    // Flushes every file and folder on the file system that holds `path`. One call costs one
    // journal commit however many files the unpack wrote, where a flush per file costs one each
    // (20,000 small files: tens of seconds on a phone's flash). Other apps' dirty data on the
    // same file system is flushed too; the update benchmark measures the whole cost.
    static bool FlushFileSystem(const std::filesystem::path& path, std::string* problem);

    // Flushes the entries of the folder `path` (not the files' data).
    static bool FlushFolder(const std::filesystem::path& path, std::string* problem);
};
