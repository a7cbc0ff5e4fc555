#pragma once

// The one way to read a whole small file: a regular file at the path itself (a link in its place
// is refused, never followed), no larger than the caller's limit, read through one open handle,
// so the size checked is the size of the file read.
//
//   std::optional<std::string> text = Engine::WholeFile::Read(folder / "Update.ver", 64 * 1024);
//
// Absent when the file is missing, is a link, a folder or another special file, cannot be opened
// or read, or holds more than `limit` bytes. Safe from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

class WholeFile {
public:
    WholeFile() = delete;

    static std::optional<std::string> Read(const std::filesystem::path& path, uint64_t limit);
};

}  // namespace Engine
