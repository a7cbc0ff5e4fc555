#pragma once

// One launcher per persistent-data folder. Two hosts on one folder would write into the same
// download and preferences, and one's repair would remove files under the other, so the host
// takes an exclusive lock on a file in the folder before it touches anything else there, and
// holds it for its whole life.
//
//   Host::DataFolderLock::Attempt attempt = Host::DataFolderLock::Take(folder);
//   if (!attempt.lock) { /* attempt.held: another host holds it (attempt.holderPid) */ }
//
// The lock is `flock(LOCK_EX | LOCK_NB)` on the file `.launcher.lock` in the folder, opened
// without following a link and closed on exec, so neither a planted link nor a process the host
// starts can take or keep it. The holder writes its process id into the file, for the line the
// next host prints; the lock itself is the kernel's, so a host that was killed leaves a file that
// the next host simply takes over. Main thread, before the engine boots.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Host {

class DataFolderLock {
public:
    static constexpr std::string_view kFileName = ".launcher.lock";
    // The host's exit status when another host holds the folder.
    static constexpr int kHeldExitStatus = 7;

    struct Attempt {
        // Set when this process now holds the folder.
        std::unique_ptr<DataFolderLock> lock;
        // Another process holds the lock.
        bool held = false;
        // The holder's process id as it wrote it; 0 when it has not written one yet.
        pid_t holderPid = 0;
        // Why the lock could not be tried (no lock, not held): the system's words.
        std::string problem;
    };

    static Attempt Take(const std::filesystem::path& folder);

    // Empties the file (so no stale process id outlives the holder) and lets go of the lock.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}

    int fd_;
};

}  // namespace Host
