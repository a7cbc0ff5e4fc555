#include "EngineLauncher/VersionFolderSwap.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* problem, const std::string& what) {
    if (problem != nullptr) *problem = what + ": " + std::strerror(errno);
    return false;
}

// A read-only handle on the folder itself, never on a link's target.
int OpenFolder(const fs::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

fs::path ParentOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

bool VersionFolderSwap::FlushFileSystem(const fs::path& path, std::string* problem) {
    const int fd = OpenFolder(path);
    if (fd < 0) return Fail(problem, "cannot open " + path.string());
    const bool flushed = ::syncfs(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return flushed || Fail(problem, "cannot flush the file system of " + path.string());
}

bool VersionFolderSwap::FlushFolder(const fs::path& path, std::string* problem) {
    const int fd = OpenFolder(path);
    if (fd < 0) return Fail(problem, "cannot open " + path.string());
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return flushed || Fail(problem, "cannot flush " + path.string());
}

bool VersionFolderSwap::Exchange(const fs::path& staging, const fs::path& version, std::string* problem) {
    if (!FlushFileSystem(staging, problem)) return false;
    std::error_code ec;
    const bool exchange = fs::exists(fs::symlink_status(version, ec));
    const auto swap = [&] {
        return exchange ? ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, version.c_str(), RENAME_EXCHANGE)
                        : ::rename(staging.c_str(), version.c_str());
    };
    if (swap() != 0) return Fail(problem, "cannot put " + staging.string() + " in place");
    if (FlushFolder(ParentOf(version), problem)) return true;
    // Not durable, so not applied: the caller reports a failure and must find the old folder in
    // place, as if the rename had never happened.
    const auto undo = [&] {
        return exchange ? ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, version.c_str(), RENAME_EXCHANGE)
                        : ::rename(version.c_str(), staging.c_str());
    };
    if (undo() == 0) FlushFolder(ParentOf(version), nullptr);
    return false;
}

bool VersionFolderSwap::MoveAside(const fs::path& folder, const fs::path& aside, std::string* problem) {
    if (::rename(folder.c_str(), aside.c_str()) != 0) return Fail(problem, "cannot move " + folder.string() + " aside");
    return FlushFolder(ParentOf(folder), problem);
}
