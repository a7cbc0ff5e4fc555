#include "Platform/Engine/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Engine {

namespace {

// Reads to the end; false on a read error or once more than `limit` bytes came (a file that
// grows while it is read is held to the limit too).
bool ReadToEnd(int fd, uint64_t limit, std::string& data) {
    char buffer[16384];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (static_cast<uint64_t>(got) > limit - data.size()) return false;
        data.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

std::optional<std::string> WholeFile::Read(const std::filesystem::path& path, uint64_t limit) {
    // O_NONBLOCK: a pipe put in the file's place must not hold the caller; fstat refuses it next.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= limit) {
        std::string data;
        data.reserve(static_cast<size_t>(info.st_size));
        if (ReadToEnd(fd, limit, data)) bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

}  // namespace Engine
