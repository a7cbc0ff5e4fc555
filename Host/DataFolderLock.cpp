#include "Host/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace Host {

namespace {

std::string SystemWords(int error) {
    // O_NOFOLLOW reports a link in the file's place as ELOOP, whose text says nothing useful here.
    if (error == ELOOP) return std::string(DataFolderLock::kFileName) + " is a link";
    return std::string(DataFolderLock::kFileName) + ": " + std::strerror(error);
}

// The process id the holder wrote: decimal digits as a holder writes them (no leading zero) and
// a line end. 0 for anything else (the holder has not written it yet, or the file is not ours).
pid_t ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0 || text[0] == '0') return 0;
    const char* end = text + got;
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(text, end, pid);
    if (error != std::errc() || pid <= 0) return 0;
    if (stop != end && !(*stop == '\n' && stop + 1 == end)) return 0;
    return pid;
}

void WriteHolder(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    // A process id that cannot be written costs only the next host's line; the lock holds.
    if (::ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

DataFolderLock::Attempt DataFolderLock::Take(const std::filesystem::path& folder) {
    Attempt attempt;
    const std::filesystem::path file = folder / kFileName;
    // Non-blocking, so that a FIFO planted in the file's place cannot hold the open.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        attempt.problem = SystemWords(errno);
        return attempt;
    }
    struct stat facts {};
    if (::fstat(fd, &facts) != 0) {
        attempt.problem = SystemWords(errno);
        ::close(fd);
        return attempt;
    }
    // The holder empties the file when it ends: a second name for the same file would let that
    // reach a file of someone else's.
    if (!S_ISREG(facts.st_mode) || facts.st_nlink != 1) {
        attempt.problem = std::string(kFileName) + " is not a plain file of its own";
        ::close(fd);
        return attempt;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            attempt.held = true;
            attempt.holderPid = ReadHolder(fd);
        } else {
            attempt.problem = SystemWords(errno);
        }
        ::close(fd);
        return attempt;
    }
    WriteHolder(fd);
    attempt.lock.reset(new DataFolderLock(fd));
    return attempt;
}

DataFolderLock::~DataFolderLock() {
    // Emptied while still held, so that the process id of a host that has ended is never read as
    // a holder's (only a host that was killed leaves its id, and the next holder overwrites it).
    [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
    ::close(fd_);
}

}  // namespace Host
