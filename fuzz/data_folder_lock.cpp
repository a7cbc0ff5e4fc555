// The persistent-data folder's lock file as another process left it: whatever it holds, a host
// refused by a live holder reads either no process id or exactly the decimal id the file holds,
// and writes nothing; a host that finds no holder takes the file over with its own id alone.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Host/DataFolderLock.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("fuzz-data-folder-lock-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        return root;
    }();
    return folder;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

[[noreturn]] void Broken(const char* what, const std::string& text) {
    std::fprintf(stderr, "data_folder_lock: %s (file of %zu bytes)\n", what, text.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment::Once();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = Folder() / Host::DataFolderLock::kFileName;

    // A live holder (this target, on an open of its own) that wrote the input.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) Broken("cannot hold the lock file", text);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        Broken("cannot write the lock file", text);
    {
        Host::DataFolderLock::Attempt refused = Host::DataFolderLock::Take(Folder());
        if (refused.lock || !refused.held || !refused.problem.empty()) Broken("a held lock was not refused", text);
        if (refused.holderPid < 0) Broken("a negative holder id", text);
        if (refused.holderPid > 0) {
            const std::string id = std::to_string(refused.holderPid);
            if (text != id && text != id + "\n") Broken("a holder id the file does not hold", text);
        }
        if (ReadText(file) != text) Broken("the refused host wrote into the file", text);
    }
    ::close(fd);

    // The holder is gone: the next host takes the file over.
    {
        Host::DataFolderLock::Attempt taken = Host::DataFolderLock::Take(Folder());
        if (!taken.lock) Broken("a free lock was not taken", text);
        if (ReadText(file) != std::to_string(::getpid()) + "\n") Broken("the holder's id is not alone", text);
    }
    if (!ReadText(file).empty()) Broken("the released file still names a holder", text);
    return 0;
}
