/*
 * Finds and reads regular files below a folder through file descriptors. The constructor opens the
 * root and the destructor closes it; OpenFile walks down from it with openat and returns a
 * descriptor that its caller must close. Exists and Read both wrap that result in a Descriptor, so
 * it is closed on return and on a throw alike. Walking by handle keeps lookups on the folder first
 * opened, even if its path is renamed meanwhile.
 */
#include "Platform/StreamingAssets/FolderRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/StreamingAssets/ReaderError.h"

namespace StreamingAssets {

namespace {

// Closes a descriptor when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership: the destructor then closes nothing, and the caller has to close the
    // descriptor.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace

FolderRoot::FolderRoot(const std::string& folder) {
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        throw ReaderError("streaming assets: cannot open the folder " + folder + ": " + std::strerror(errno));
    }
}

FolderRoot::~FolderRoot() {
    if (folder_ >= 0) ::close(folder_);
}

int FolderRoot::OpenFile(const std::vector<std::string>& components) const {
    if (components.empty()) return -1;
    // Each folder on the way is opened below the previous one; O_NOFOLLOW refuses a link as the
    // component itself, and nothing else can climb since ".." never gets this far.
    Descriptor current(::dup(folder_));
    if (current.get() < 0) return -1;
    // For {"android", "clr", "eg1.bin"} the loop opens android, then clr, and leaves the last name
    // for the file open below; a single component skips the loop. reset closes each parent it
    // replaces, which is why the walk starts from a duplicate and not from folder_ itself.
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const int next =
            ::openat(current.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        current.reset(next);
    }
    // O_NONBLOCK keeps a FIFO from holding the open; it is refused just below.
    Descriptor file(
        ::openat(current.get(), components.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return -1;
    struct stat info {};
    // The type is checked on the open descriptor, not on the path, so the file checked is the one
    // later read.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return file.release();
}

bool FolderRoot::Exists(const std::vector<std::string>& components) const {
    Descriptor file(OpenFile(components));
    return file.get() >= 0;
}

std::optional<std::vector<uint8_t>> FolderRoot::Read(const std::vector<std::string>& components) const {
    Descriptor file(OpenFile(components));
    if (file.get() < 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    struct stat info {};
    // The size only guides the reservation; the loop below reads until end of file, whatever fstat
    // said.
    if (::fstat(file.get(), &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so trying again loses
            // nothing.
            if (errno == EINTR) continue;
            std::string path;
            for (const auto& component : components) path += (path.empty() ? "" : "/") + component;
            throw ReaderError("streaming assets: cannot read " + path + ": " + std::strerror(errno));
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

}  // namespace StreamingAssets
