#include "Host/DataFolderProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Platform/Engine/LogText.h"

namespace Host {

namespace {

std::string Failed(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + Engine::LogText::Escape(path.string()) + ": " + std::strerror(error);
}

}  // namespace

std::optional<std::string> DataFolderProbe::Problem(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return "cannot create " + Engine::LogText::Escape(folder.string()) + ": " + error.message();
    const std::filesystem::path probe = folder / kFileName;
    // A probe an earlier host left (killed between the write and the removal) goes first.
    ::unlink(probe.c_str());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Failed("cannot create", probe, errno);
    std::optional<std::string> problem;
    const std::vector<char> bytes(kProbeBytes, '\0');
    size_t written = 0;
    while (written < bytes.size() && !problem) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = Failed("cannot write", probe, errno);
        // A short write is the file system running out of room.
        else if (n == 0) problem = Failed("cannot write", probe, ENOSPC);
        else written += static_cast<size_t>(n);
    }
    if (!problem && ::fsync(fd) != 0) problem = Failed("cannot flush", probe, errno);
    if (::close(fd) != 0 && !problem) problem = Failed("cannot write", probe, errno);
    if (::unlink(probe.c_str()) != 0 && !problem) problem = Failed("cannot remove", probe, errno);
    return problem;
}

}  // namespace Host
