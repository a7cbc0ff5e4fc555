#include "Platform/Unpack/PackageUnpacker.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Unpack/TOOLUnCompress.h"

namespace Unpack {

namespace {

// A refusal with its result code; it never leaves this file.
struct Refusal {
    int code;
};

[[noreturn]] void Refuse(int code) { throw Refusal{code}; }

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    ~Descriptor() { Reset(); }

    int Get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a late write error shows up here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_;
};

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct DigestCloser {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct DigestKindCloser {
    void operator()(EVP_MD* kind) const { EVP_MD_free(kind); }
};

// The unix file type bits of the external attributes, as zip tools store them.
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixFolder = 0040000;
constexpr uint32_t kUnixLink = 0120000;
// The attribute of a link (a reparse point) in archives written on Windows.
constexpr uint32_t kDosReparsePoint = 0x400;
constexpr uint32_t kDosFolder = 0x10;

constexpr size_t kChunkSize = 256 * 1024;
// The small entries a thread reads ahead in one turn on a shared handle.
constexpr size_t kBatchBytes = 256 * 1024;

// Files are inflated on up to this many threads once a package holds enough bytes to pay for
// the threads: each with a libzip handle of its own, or, for a package of many small files, all
// on the one checked handle (see WriteEntries). Such a package is mostly file creation, which the
// kernel does for four threads at once in about half the time of two (20,000 files of 2 KiB)
// for some 5 % more CPU.
constexpr unsigned kMaxWorkers = 4;
constexpr unsigned kSmallFileWorkers = 4;
constexpr uint64_t kSmallFileBytes = 64 * 1024;
constexpr uint64_t kParallelBytes = uint64_t{4} << 20;
// The most neighbouring entries of one folder a thread takes at a time.
constexpr size_t kRunEntries = 64;

int OpenFailureCode(int zipError) {
    switch (zipError) {
        case ZIP_ER_NOENT:
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            return FC_ERR_NO_PACKAGE;
        case ZIP_ER_MEMORY:
            return FC_ERR_INTERNAL;
        default:
            return FC_ERR_NOT_A_PACKAGE;
    }
}

int ReadFailureCode(int zipError) {
    switch (zipError) {
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return FC_ERR_UNSUPPORTED;
        case ZIP_ER_MEMORY:
            return FC_ERR_INTERNAL;
        default:
            return FC_ERR_READ;
    }
}

// A read-only zip source over the open package file. It reads with pread, so several handles (one
// per thread) share the file without sharing a position, and every handle reads the very file
// that was checked, whatever happens to its path meanwhile.
class PackageSource {
public:
    PackageSource(int fd, uint64_t size) : fd_(fd), size_(size) { zip_error_init(&error_); }
    ~PackageSource() { zip_error_fini(&error_); }
    PackageSource(const PackageSource&) = delete;
    PackageSource& operator=(const PackageSource&) = delete;

    // A libzip handle over the file, or null with the libzip error code in `errorCode`.
    static zip_t* Open(int fd, uint64_t size, int flags, int& errorCode) {
        auto* state = new PackageSource(fd, size);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(&PackageSource::Command, state, &error);
        zip_t* archive = nullptr;
        if (source == nullptr) {
            delete state;
        } else {
            archive = zip_open_from_source(source, flags, &error);
            // Freeing the source frees its state too.
            if (archive == nullptr) zip_source_free(source);
        }
        errorCode = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return archive;
    }

private:
    static zip_int64_t Command(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<PackageSource*>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                self->position_ = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return self->Read(data, length);
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                if (length < sizeof(zip_stat_t)) {
                    zip_error_set(&self->error_, ZIP_ER_INVAL, 0);
                    return -1;
                }
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->size = self->size_;
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error_, data, length);
            case ZIP_SOURCE_FREE:
                delete self;
                return 0;
            case ZIP_SOURCE_SEEK: {
                const zip_int64_t offset =
                    zip_source_seek_compute_offset(self->position_, self->size_, data, length, &self->error_);
                if (offset < 0) return -1;
                self->position_ = static_cast<uint64_t>(offset);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(self->position_);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                    ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default:
                zip_error_set(&self->error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // Small reads (headers, the directory, the data of small entries) are served from a few
    // blocks read ahead, so that a package of many small files costs a read per block, not
    // several per entry, also when threads sharing the handle read from places far apart; large
    // reads go straight to the file.
    zip_int64_t Read(void* data, zip_uint64_t length) {
        if (position_ >= size_) return 0;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(length, size_ - position_));
        Block* block = nullptr;
        for (Block& candidate : blocks_) {
            if (candidate.data && position_ >= candidate.start &&
                position_ < candidate.start + candidate.size) {
                block = &candidate;
                break;
            }
        }
        if (block == nullptr) {
            if (wanted >= kReadAheadBytes) return ReadDirect(data, wanted);
            // The block used longest ago is read again.
            block = &*std::min_element(blocks_.begin(), blocks_.end(),
                                       [](const Block& a, const Block& b) { return a.used < b.used; });
            if (!block->data) block->data.reset(new char[kReadAheadBytes]);
            block->size = 0;
            const ssize_t got = ReadAt(block->data.get(), kReadAheadBytes, position_);
            if (got < 0) return -1;
            block->start = position_;
            block->size = static_cast<uint64_t>(got);
            if (got == 0) return 0;
        }
        block->used = ++uses_;
        const size_t offset = static_cast<size_t>(position_ - block->start);
        const size_t served = std::min<size_t>(wanted, static_cast<size_t>(block->size) - offset);
        std::memcpy(data, block->data.get() + offset, served);
        position_ += served;
        return static_cast<zip_int64_t>(served);
    }

    zip_int64_t ReadDirect(void* data, size_t wanted) {
        const ssize_t got = ReadAt(data, wanted, position_);
        if (got < 0) return -1;
        position_ += static_cast<uint64_t>(got);
        return got;
    }

    ssize_t ReadAt(void* data, size_t wanted, uint64_t at) {
        ssize_t got = 0;
        do {
            got = ::pread(fd_, data, wanted, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        if (got < 0) zip_error_set(&error_, ZIP_ER_READ, errno);
        return got;
    }

    static constexpr size_t kReadAheadBytes = 64 * 1024;

    int fd_;
    uint64_t size_;
    uint64_t position_ = 0;
    struct Block {
        std::unique_ptr<char[]> data;
        uint64_t start = 0;
        uint64_t size = 0;
        uint64_t used = 0;
    };
    // One block for each thread that may share the handle.
    std::array<Block, kMaxWorkers> blocks_;
    uint64_t uses_ = 0;
    zip_error_t error_;
};

// The package file, open, with its checked libzip handle.
struct OpenedPackage {
    Descriptor file{-1};
    uint64_t size = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive;
};

OpenedPackage OpenPackage(const char* package) {
    OpenedPackage opened;
    opened.file = Descriptor(::open(package, O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (opened.file.Get() < 0 || ::fstat(opened.file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Refuse(FC_ERR_NO_PACKAGE);
    }
    opened.size = static_cast<uint64_t>(info.st_size);
    int error = 0;
    opened.archive.reset(
        PackageSource::Open(opened.file.Get(), opened.size, ZIP_RDONLY | ZIP_CHECKCONS, error));
    if (!opened.archive) Refuse(OpenFailureCode(error));
    return opened;
}

bool IsDriveLetter(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return false;
    const char c = name[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The entry's name without a folder's trailing "/"; a name ending in "/" is a folder. Refuses
// every name that could leave the destination or that means something else on another system.
std::string_view CheckName(std::string_view name, bool& folder) {
    if (name.empty()) Refuse(FC_ERR_BAD_NAME);
    if (name.front() == '/') Refuse(FC_ERR_ABSOLUTE_PATH);
    if (name.find('\\') != std::string_view::npos) Refuse(FC_ERR_BACKSLASH);
    if (IsDriveLetter(name)) Refuse(FC_ERR_DRIVE_LETTER);
    folder = name.back() == '/';
    if (folder) name.remove_suffix(1);
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") Refuse(FC_ERR_PARENT_COMPONENT);
        if (part.empty() || part == ".") Refuse(FC_ERR_BAD_NAME);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return name;
}

// The folder part of a checked name ("a/b" of "a/b/c", nothing of "c") and its last component.
std::string_view ParentOf(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}
std::string_view LastOf(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The whole-component prefixes of `name` that are not `name` itself, shortest first.
template <typename Visit>
void ForEachParent(std::string_view name, Visit visit) {
    for (size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1)) {
        visit(name.substr(0, slash));
    }
}

// Refuses links, devices, pipes and sockets by the entry's external attributes.
void CheckKind(zip_t* archive, uint64_t index, bool folder) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) Refuse(FC_ERR_READ);
    if (system == ZIP_OPSYS_UNIX) {
        const uint32_t type = (attributes >> 16) & kUnixTypeMask;
        if (type == kUnixLink) Refuse(FC_ERR_LINK_ENTRY);
        if (type == 0 || type == kUnixRegular) return;
        if (type == kUnixFolder && folder) return;
        Refuse(FC_ERR_SPECIAL_ENTRY);
    }
    if (system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_WINDOWS_NTFS || system == ZIP_OPSYS_VFAT) {
        if ((attributes & kDosReparsePoint) != 0) Refuse(FC_ERR_LINK_ENTRY);
        if ((attributes & kDosFolder) != 0 && !folder) Refuse(FC_ERR_SPECIAL_ENTRY);
    }
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            Refuse(FC_ERR_WRITE);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// The whole data of a small entry (the manifest or its signature), held to its declared size;
// any failure is the manifest's refusal.
std::string ReadSmallEntry(zip_t* archive, uint64_t index, uint64_t declaredSize) {
    std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(archive, index, 0));
    if (!in) Refuse(FC_ERR_NO_MANIFEST);
    std::string data(static_cast<size_t>(declaredSize) + 1, '\0');
    uint64_t filled = 0;
    while (filled < data.size()) {
        const zip_int64_t got = zip_fread(in.get(), data.data() + filled, data.size() - filled);
        if (got < 0) Refuse(FC_ERR_NO_MANIFEST);
        if (got == 0) break;
        filled += static_cast<uint64_t>(got);
    }
    if (filled != declaredSize) Refuse(FC_ERR_NO_MANIFEST);
    data.resize(static_cast<size_t>(declaredSize));
    return data;
}

// Opens the existing folder `name` below `parent`, never through a link.
int OpenExistingFolder(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

// What one call writes below its destination, placed so that no entry's name reaches a file
// before every file is complete and verified, and taken back whole when the call is refused.
//
// Each file is written into an unnamed file (O_TMPFILE) in its own folder. Once it is verified
// it is linked onto its final name with linkat, which never replaces anything. A final name that
// is already there (a file of the installed version in a staging copy, a link) is replaced only
// in Commit: the file is linked into a holding folder at the destination's root, whose name is
// chosen at run time to be no entry's first component and to be new, and renamed from there
// onto its name once everything is written. Without O_TMPFILE (or without /proc to link it by),
// files are created in the holding folder by name and linked out of it the same way.
//
// Unless Commit ran to its end, the destructor unlinks the names this call linked and removes
// the folders this call created, deepest first; a name it would have replaced was never touched.
// The holding folder is removed in every case. Durability is the caller's: nothing is synced.
class StagedFiles {
public:
    // A file being written: unnamed, or named by its tag in the holding folder.
    struct File {
        Descriptor out{-1};
        uint64_t tag = 0;
        bool inHolding = false;
    };

    // `taken` holds the entries' first path components that could be a holding folder's name.
    StagedFiles(int destination, const std::set<std::string>& taken) : destination_(destination) {
        for (unsigned attempt = 0; holding_.Get() < 0; ++attempt) {
            if (attempt == 1000) Refuse(FC_ERR_WRITE);
            std::string name = ".fc-hold-" + std::to_string(attempt);
            if (taken.count(name) != 0) continue;
            if (::mkdirat(destination_, name.c_str(), 0700) != 0) {
                if (errno == EEXIST) continue;
                Refuse(FC_ERR_WRITE);
            }
            holdingName_ = std::move(name);
            holding_ = Descriptor(OpenExistingFolder(destination_, holdingName_.c_str()));
            if (holding_.Get() < 0) {
                ::unlinkat(destination_, holdingName_.c_str(), AT_REMOVEDIR);
                Refuse(FC_ERR_WRITE);
            }
        }
        // Linking an unnamed file by its descriptor goes through /proc (AT_EMPTY_PATH would need
        // a capability).
        unnamed_.store(::faccessat(AT_FDCWD, "/proc/self/fd", X_OK, 0) == 0);
    }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    ~StagedFiles() {
        try {
            if (!committed_) TakeBack();
        } catch (...) {
            // Only an allocation can fail here; what is left is the caller's folder to throw away.
        }
        EmptyHolding();
        ::unlinkat(destination_, holdingName_.c_str(), AT_REMOVEDIR);
    }

    // The folder `path` (components joined by "/", nothing for the destination itself), created
    // where missing and never through a link.
    Descriptor OpenFolders(std::string_view path) {
        Descriptor folder(::fcntl(destination_, F_DUPFD_CLOEXEC, 0));
        if (folder.Get() < 0) Refuse(FC_ERR_INTERNAL);
        std::string name;
        size_t start = 0;
        while (start < path.size()) {
            const size_t slash = std::min(path.find('/', start), path.size());
            name.assign(path.substr(start, slash - start));
            if (::mkdirat(folder.Get(), name.c_str(), 0755) == 0) {
                std::lock_guard lock(mutex_);
                created_.emplace_back(path.substr(0, slash));
            } else if (errno != EEXIST) {
                Refuse(FC_ERR_WRITE);
            }
            Descriptor next(OpenExistingFolder(folder.Get(), name.c_str()));
            if (next.Get() < 0) {
                struct stat info {};
                if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(info.st_mode)) {
                    Refuse(FC_ERR_LINK_IN_DESTINATION);
                }
                Refuse(FC_ERR_WRITE);
            }
            folder = std::move(next);
            start = slash + 1;
        }
        return folder;
    }

    // A new file for `folder`, reachable by no name. `tag` is unique within the call.
    File Create(int folder, uint64_t tag) {
        File file;
        file.tag = tag;
        if (unnamed_.load()) {
            file.out = Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
            if (file.out.Get() >= 0) return file;
            // The file system has no unnamed files (old kernels answer EISDIR).
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Refuse(FC_ERR_WRITE);
            unnamed_.store(false);
        }
        file.inHolding = true;
        file.out = Descriptor(::openat(holding_.Get(), std::to_string(tag).c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.out.Get() < 0) Refuse(FC_ERR_WRITE);
        return file;
    }

    // Gives the complete, verified `file` its name `path` (below the destination) in `folder`,
    // the folder of the path: now when the name is free, in Commit when it is taken or when
    // `replaceLater` (the name is given more than once, and the last entry of it must win, as on
    // one thread). A folder on the name is a write failure. `path` is kept until the call ends
    // and ends where its text does, so its last component is a terminated name.
    void Place(File& file, int folder, std::string_view path, bool replaceLater) {
        const char* name = LastOf(path).data();
        const std::string tagName = std::to_string(file.tag);
        if (!replaceLater) {
            const int linked = file.inHolding ? ::linkat(holding_.Get(), tagName.c_str(), folder, name, 0)
                                              : LinkUnnamed(file.out.Get(), folder, name);
            if (linked == 0) {
                {
                    std::lock_guard lock(mutex_);
                    linked_.push_back(path);
                }
                if (file.inHolding) ::unlinkat(holding_.Get(), tagName.c_str(), 0);
                if (!file.out.Close()) Refuse(FC_ERR_WRITE);
                return;
            }
            if (errno != EEXIST) Refuse(FC_ERR_WRITE);
        }
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
            Refuse(FC_ERR_WRITE);
        if (!file.inHolding && LinkUnnamed(file.out.Get(), holding_.Get(), tagName.c_str()) != 0) {
            Refuse(FC_ERR_WRITE);
        }
        {
            std::lock_guard lock(mutex_);
            held_.push_back({file.tag, path});
        }
        if (!file.out.Close()) Refuse(FC_ERR_WRITE);
    }

    // Renames every held file onto its name, in entry order. Only an I/O error can fail a rename
    // here; the files renamed before it then stay, and the rest is taken back.
    void Commit() {
        std::sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) { return a.tag < b.tag; });
        for (const Held& held : held_) {
            const int folder = Parent(held.path);
            if (folder < 0 || ::renameat(holding_.Get(), std::to_string(held.tag).c_str(), folder,
                                         std::string(LastOf(held.path)).c_str()) != 0) {
                Refuse(FC_ERR_WRITE);
            }
        }
        committed_ = true;
    }

private:
    struct Held {
        uint64_t tag;
        std::string_view path;
    };

    // Links the unnamed file `fd` onto `name` in `folder`. By the descriptor itself where the
    // kernel lets the file's opener do so, which spares a walk through /proc per file; through
    // /proc otherwise (older kernels ask for a capability), and from then on for the whole call.
    int LinkUnnamed(int fd, int folder, const char* name) {
        if (byDescriptor_.load(std::memory_order_relaxed)) {
            if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
            if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
            byDescriptor_.store(false, std::memory_order_relaxed);
        }
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        return ::linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW);
    }

    // The existing folder holding the last component of `path`, walked without following links;
    // the last one walked is kept, as neighbouring entries share their folder.
    int Parent(std::string_view path) {
        const std::string_view folderPath = ParentOf(path);
        if (cachedFolder_.Get() >= 0 && cachedPath_ == folderPath) return cachedFolder_.Get();
        cachedPath_.clear();
        cachedFolder_ = Descriptor(::fcntl(destination_, F_DUPFD_CLOEXEC, 0));
        size_t start = 0;
        while (start < folderPath.size() && cachedFolder_.Get() >= 0) {
            const size_t slash = std::min(folderPath.find('/', start), folderPath.size());
            const std::string name(folderPath.substr(start, slash - start));
            cachedFolder_ = Descriptor(OpenExistingFolder(cachedFolder_.Get(), name.c_str()));
            start = slash + 1;
        }
        if (cachedFolder_.Get() >= 0) cachedPath_.assign(folderPath);
        return cachedFolder_.Get();
    }

    // Unlinks the names this call linked, then removes the folders it created, deepest first.
    void TakeBack() {
        for (const std::string_view path : linked_) {
            const int folder = Parent(path);
            if (folder >= 0) ::unlinkat(folder, std::string(LastOf(path)).c_str(), 0);
        }
        const auto depth = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
        std::stable_sort(created_.begin(), created_.end(),
                         [&](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
        for (const std::string& path : created_) {
            const int folder = Parent(path);
            if (folder >= 0) ::unlinkat(folder, std::string(LastOf(path)).c_str(), AT_REMOVEDIR);
        }
        cachedFolder_ = Descriptor(-1);
    }

    // Unlinks whatever the holding folder still holds: files of a refused call, or a file of the
    // fallback that was linked out of it. Nothing but this call writes there.
    void EmptyHolding() {
        const int copy = ::fcntl(holding_.Get(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return;
        DIR* listing = ::fdopendir(copy);
        if (listing == nullptr) {
            ::close(copy);
            return;
        }
        while (const dirent* item = ::readdir(listing)) {
            const std::string_view name = item->d_name;
            if (name != "." && name != "..") ::unlinkat(holding_.Get(), item->d_name, 0);
        }
        ::closedir(listing);
    }

    int destination_;
    std::string holdingName_;
    Descriptor holding_{-1};
    std::atomic<bool> unnamed_{true};
    std::atomic<bool> byDescriptor_{true};
    bool committed_ = false;
    std::mutex mutex_;
    // Folders are few and own their paths; the names of files are views that outlive the call's
    // StagedFiles (the package's handle holds them).
    std::vector<std::string> created_;
    std::vector<std::string_view> linked_;
    std::vector<Held> held_;
    std::string cachedPath_;
    Descriptor cachedFolder_{-1};
};

namespace {

// Writes `bytes` as the top-level file `name` of the destination.
void WriteWhole(StagedFiles& staged, int destination, uint64_t tag, const char* name,
                std::string_view bytes) {
    StagedFiles::File file = staged.Create(destination, tag);
    WriteAll(file.out.Get(), bytes.data(), bytes.size());
    staged.Place(file, destination, name, false);
}

}  // namespace

int PackageUnpacker::Unpack(const char* package, const char* destination) noexcept {
    try {
        if (package == nullptr || destination == nullptr || *package == '\0' || *destination == '\0') {
            return FC_ERR_ARGUMENT;
        }
        const OpenedPackage opened = OpenPackage(package);
        zip_t* archive = opened.archive.get();
        const std::vector<Entry> entries = CheckEntries(archive);

        Descriptor folder(::open(destination, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() < 0) return FC_ERR_DESTINATION;
        StagedFiles staged(folder.Get(), HoldingLikeNames(entries));
        WriteEntries(archive, entries, staged, opened.file.Get(), opened.size);
        staged.Commit();
        return FC_OK;
    } catch (const Refusal& refusal) {
        return refusal.code;
    } catch (...) {
        return FC_ERR_INTERNAL;
    }
}

int PackageUnpacker::UnpackSigned(const char* package, const char* destination,
                                  const char* publicKeyBase64) noexcept {
    try {
        if (package == nullptr || destination == nullptr || *package == '\0' || *destination == '\0') {
            return FC_ERR_ARGUMENT;
        }
        PackageManifest::Key key{};
        if (const int code = PackageManifest::DecodePublicKey(publicKeyBase64, key); code != FC_OK)
            return code;
        const OpenedPackage opened = OpenPackage(package);
        zip_t* archive = opened.archive.get();
        std::vector<Entry> entries = CheckEntries(archive);
        PackageManifest manifest;
        std::string manifestBytes;
        std::string signatureBytes;
        MatchManifest(archive, entries, key, manifest, manifestBytes, signatureBytes);

        Descriptor folder(::open(destination, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() < 0) return FC_ERR_DESTINATION;
        StagedFiles staged(folder.Get(), HoldingLikeNames(entries));
        WriteEntries(archive, entries, staged, opened.file.Get(), opened.size);
        // Tags past the entries' indexes keep the two apart from every entry.
        const uint64_t tag = entries.size();
        WriteWhole(staged, folder.Get(), tag, PackageManifest::kManifestName, manifestBytes);
        WriteWhole(staged, folder.Get(), tag + 1, PackageManifest::kSignatureName, signatureBytes);
        staged.Commit();
        return FC_OK;
    } catch (const Refusal& refusal) {
        return refusal.code;
    } catch (...) {
        return FC_ERR_INTERNAL;
    }
}

void PackageUnpacker::MatchManifest(zip* archive, std::vector<Entry>& entries,
                                    const PackageManifest::Key& key, PackageManifest& manifest,
                                    std::string& manifestBytes, std::string& signatureBytes) {
    // The manifest's two entries: top-level files, each once.
    Entry* manifestEntry = nullptr;
    Entry* signatureEntry = nullptr;
    for (Entry& entry : entries) {
        if (entry.folder) continue;
        Entry** slot = entry.name == PackageManifest::kManifestName    ? &manifestEntry
                       : entry.name == PackageManifest::kSignatureName ? &signatureEntry
                                                                       : nullptr;
        if (slot == nullptr) continue;
        if (*slot != nullptr) Refuse(FC_ERR_NO_MANIFEST);
        *slot = &entry;
        entry.skip = true;
    }
    if (manifestEntry == nullptr || signatureEntry == nullptr) Refuse(FC_ERR_NO_MANIFEST);
    if (manifestEntry->declaredSize > PackageManifest::kMaxManifestBytes) Refuse(FC_ERR_NO_MANIFEST);
    if (signatureEntry->declaredSize != PackageManifest::kSignatureBytes) Refuse(FC_ERR_NO_MANIFEST);
    manifestBytes = ReadSmallEntry(archive, manifestEntry->index, manifestEntry->declaredSize);
    signatureBytes = ReadSmallEntry(archive, signatureEntry->index, signatureEntry->declaredSize);

    if (!PackageManifest::Verify(key, manifestBytes, signatureBytes)) Refuse(FC_ERR_BAD_SIGNATURE);
    if (const int code = manifest.Parse(manifestBytes); code != FC_OK) Refuse(code);

    // The manifest's names follow the entries' rules, and no file lies on another file's path
    // (the manifest's own two included, as they are written at the top too). The names are views
    // into the manifest, sorted, so that a package of many files costs no allocation per file.
    std::vector<std::string_view> files = {PackageManifest::kManifestName, PackageManifest::kSignatureName};
    files.reserve(manifest.Files().size() + 2);
    for (const auto& [name, file] : manifest.Files()) {
        bool folder = false;
        try {
            CheckName(name, folder);
        } catch (const Refusal&) {
            Refuse(FC_ERR_BAD_MANIFEST);
        }
        if (folder || name.find('\0') != std::string::npos) Refuse(FC_ERR_BAD_MANIFEST);
        files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    if (std::adjacent_find(files.begin(), files.end()) != files.end()) Refuse(FC_ERR_BAD_MANIFEST);
    const auto isFile = [&files](std::string_view name) {
        return std::binary_search(files.begin(), files.end(), name);
    };
    for (const std::string_view name : files) {
        ForEachParent(name, [&](std::string_view parent) {
            if (isFile(parent)) Refuse(FC_ERR_BAD_MANIFEST);
        });
    }

    // Every other file entry is one of the manifest's files with its size, each exactly once;
    // folder entries may be there but not on a file's name or path.
    std::vector<const PackageManifest::File*> matched;
    for (Entry& entry : entries) {
        if (entry.skip) continue;
        if (entry.folder) {
            ForEachParent(entry.name, [&](std::string_view parent) {
                if (isFile(parent)) Refuse(FC_ERR_MANIFEST_MISMATCH);
            });
            if (isFile(entry.name)) Refuse(FC_ERR_MANIFEST_MISMATCH);
            continue;
        }
        const auto found = manifest.Files().find(entry.name);
        if (found == manifest.Files().end()) Refuse(FC_ERR_MANIFEST_MISMATCH);
        if (found->second.size != entry.declaredSize) Refuse(FC_ERR_MANIFEST_MISMATCH);
        entry.expected = &found->second;
        matched.push_back(entry.expected);
    }
    std::sort(matched.begin(), matched.end());
    if (std::adjacent_find(matched.begin(), matched.end()) != matched.end()) Refuse(FC_ERR_MANIFEST_MISMATCH);
    if (matched.size() != manifest.Files().size()) Refuse(FC_ERR_MANIFEST_MISMATCH);
}

std::vector<PackageUnpacker::Entry> PackageUnpacker::CheckEntries(zip* archive) const {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) Refuse(FC_ERR_NOT_A_PACKAGE);
    if (static_cast<uint64_t>(count) > limits_.maxEntries) Refuse(FC_ERR_TOO_MANY_ENTRIES);

    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(count));
    uint64_t total = 0;
    for (uint64_t index = 0; index < static_cast<uint64_t>(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0) Refuse(FC_ERR_NOT_A_PACKAGE);
        const zip_uint64_t needed =
            ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        if ((stat.valid & needed) != needed || stat.name == nullptr) Refuse(FC_ERR_NOT_A_PACKAGE);

        Entry entry;
        entry.index = index;
        // The name is the handle's, unchanged while it is open.
        entry.name = CheckName(stat.name, entry.folder);
        CheckKind(archive, index, entry.folder);
        if (stat.encryption_method != ZIP_EM_NONE) Refuse(FC_ERR_UNSUPPORTED);
        if (zip_compression_method_supported(stat.comp_method, 0) == 0) Refuse(FC_ERR_UNSUPPORTED);
        entry.declaredSize = entry.folder ? 0 : stat.size;
        if (entry.declaredSize > limits_.maxTotalBytes - total) Refuse(FC_ERR_TOO_LARGE);
        total += entry.declaredSize;
        entries.push_back(entry);
    }
    return entries;
}

std::set<std::string> PackageUnpacker::HoldingLikeNames(const std::vector<Entry>& entries) {
    constexpr std::string_view kHoldingPrefix = ".fc-hold-";
    std::set<std::string> taken;
    for (const Entry& entry : entries) {
        const std::string_view first = entry.name.substr(0, entry.name.find('/'));
        if (first.substr(0, kHoldingPrefix.size()) == kHoldingPrefix) taken.emplace(first);
    }
    return taken;
}

// Reads entries through a libzip handle: a thread's own, or one handle shared by the threads of
// a package of many small files, where every call on it is made under its lock (libzip's handles
// are not for more than one thread at once, and the entries open on a handle read its one source).
class PackageUnpacker::EntryReader {
public:
    EntryReader(zip_t* archive, std::mutex* shared) : archive_(archive), shared_(shared) {}

    // An open entry, closed (under the lock) when it goes out of scope.
    class Open {
    public:
        Open(EntryReader& reader, uint64_t index) : reader_(reader) {
            const auto lock = reader_.Lock();
            file_ = zip_fopen_index(reader_.archive_, index, 0);
            if (file_ == nullptr)
                Refuse(ReadFailureCode(zip_error_code_zip(zip_get_error(reader_.archive_))));
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        ~Open() {
            const auto lock = reader_.Lock();
            zip_fclose(file_);
        }

        // Up to `wanted` bytes into `data`; 0 at the end.
        uint64_t Read(char* data, uint64_t wanted) {
            const auto lock = reader_.Lock();
            const zip_int64_t got = zip_fread(file_, data, wanted);
            if (got < 0) Refuse(ReadFailureCode(zip_error_code_zip(zip_file_get_error(file_))));
            return static_cast<uint64_t>(got);
        }

    private:
        EntryReader& reader_;
        zip_file_t* file_ = nullptr;
    };

    // The whole data of the entry `index`, or its first `capacity` bytes when it holds more,
    // read in one turn on a shared handle; answers the size read.
    uint64_t ReadWhole(uint64_t index, char* data, uint64_t capacity) {
        const auto lock = Lock();
        return ReadWholeInTurn(index, data, capacity);
    }

    // The handle to oneself for as long as the answer lives (on a shared handle), so that a
    // thread reads the small entries of its run in one turn, not one turn each.
    std::unique_lock<std::mutex> Turn() { return Lock(); }

    // ReadWhole, with the turn taken.
    uint64_t ReadWholeInTurn(uint64_t index, char* data, uint64_t capacity) {
        std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive_, index, 0));
        if (!file) Refuse(ReadFailureCode(zip_error_code_zip(zip_get_error(archive_))));
        uint64_t filled = 0;
        while (filled < capacity) {
            const zip_int64_t got = zip_fread(file.get(), data + filled, capacity - filled);
            if (got < 0) Refuse(ReadFailureCode(zip_error_code_zip(zip_file_get_error(file.get()))));
            if (got == 0) break;
            filled += static_cast<uint64_t>(got);
        }
        return filled;
    }

private:
    std::unique_lock<std::mutex> Lock() {
        return shared_ != nullptr ? std::unique_lock<std::mutex>(*shared_) : std::unique_lock<std::mutex>();
    }

    zip_t* archive_;
    std::mutex* shared_;
};

// What one thread reuses from file to file: the buffer entries are read into and a digest
// context, set up for the one SHA-256 implementation the call fetched.
// On a shared handle it also holds the small entries of the thread's run, read ahead in one turn.
struct PackageUnpacker::Scratch {
    // An entry read ahead: where its data lies in `batch`, or the refusal its reading gave.
    struct Ahead {
        uint64_t index;
        uint64_t offset;
        uint64_t size;
        int code;
    };

    explicit Scratch(const EVP_MD* kind) : sha256(kind) {}

    // The entry `index` when it was read ahead; asked in entry order.
    const Ahead* Take(uint64_t index) {
        while (next < ahead.size() && ahead[next].index < index) ++next;
        return next < ahead.size() && ahead[next].index == index ? &ahead[next] : nullptr;
    }

    std::unique_ptr<char[]> buffer{new char[kChunkSize]};
    std::unique_ptr<EVP_MD_CTX, DigestCloser> digest{EVP_MD_CTX_new()};
    const EVP_MD* sha256;
    std::unique_ptr<char[]> batch;
    std::vector<Ahead> ahead;
    size_t next = 0;
};

void PackageUnpacker::WriteEntries(zip* archive, const std::vector<Entry>& entries, StagedFiles& staged,
                                   int package, uint64_t packageSize) const {
    // A name given to more than one file is placed last of all, in entry order, so that the last
    // entry of it wins whatever order the threads finish in.
    std::vector<bool> replaceLater(entries.size(), false);
    {
        std::vector<size_t> files;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].skip && !entries[i].folder) files.push_back(i);
        }
        std::sort(files.begin(), files.end(),
                  [&entries](size_t a, size_t b) { return entries[a].name < entries[b].name; });
        for (size_t i = 1; i < files.size(); ++i) {
            if (entries[files[i]].name == entries[files[i - 1]].name) {
                replaceLater[files[i]] = true;
                replaceLater[files[i - 1]] = true;
            }
        }
    }
    // Each thread keeps the folder of its last file open: neighbouring entries share their
    // folder, and walking it again costs a few system calls per file.
    struct LastFolder {
        std::string path;
        Descriptor folder{-1};
    };
    std::atomic<uint64_t> total{0};
    // Fetched once for the call: the implicit fetch behind EVP_sha256() costs a look-up per file.
    const std::unique_ptr<EVP_MD, DigestKindCloser> fetched(EVP_MD_fetch(nullptr, "SHA256", nullptr));
    const EVP_MD* sha256 = fetched ? fetched.get() : EVP_sha256();
    const auto writeOne = [&](EntryReader& reader, size_t position, LastFolder& last, Scratch& scratch) {
        const Entry& entry = entries[position];
        if (entry.skip) return;
        if (entry.folder) {
            staged.OpenFolders(entry.name);
            return;
        }
        const std::string_view folderPath = ParentOf(entry.name);
        if (last.folder.Get() < 0 || last.path != folderPath) {
            last.folder = staged.OpenFolders(folderPath);
            last.path.assign(folderPath);
        }
        WriteFile(reader, entry, last.folder.Get(), staged, replaceLater[position], total, scratch);
    };

    uint64_t bytes = 0;
    size_t files = 0;
    for (const Entry& entry : entries) {
        if (!entry.skip && !entry.folder) {
            bytes += entry.declaredSize;
            ++files;
        }
    }
    const bool smallFiles = files > 0 && bytes / files < kSmallFileBytes;
    const unsigned shapeWorkers = smallFiles ? kSmallFileWorkers : kMaxWorkers;
    const unsigned workers =
        std::min<unsigned>({shapeWorkers, std::max(1u, std::thread::hardware_concurrency()),
                            static_cast<unsigned>(std::min<size_t>(files, kMaxWorkers))});
    if (workers <= 1 || bytes < kParallelBytes) {
        EntryReader reader(archive, nullptr);
        LastFolder last;
        Scratch scratch(sha256);
        for (size_t position = 0; position < entries.size(); ++position)
            writeOne(reader, position, last, scratch);
        return;
    }

    // The threads take runs of neighbouring entries of one folder, so that they seldom add names
    // to the same folder at once (which the kernel serialises). The runs are taken in order. A
    // failure stops the taking of later entries, while the ones before it still run, so the code
    // is the first failing entry's, as when one thread writes them all.
    std::vector<size_t> runs;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || i - runs.back() >= kRunEntries ||
            ParentOf(entries[i].name) != ParentOf(entries[i - 1].name)) {
            runs.push_back(i);
        }
    }
    runs.push_back(entries.size());
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::atomic<size_t> nextRun{0};
    std::atomic<size_t> firstFailure{kNone};
    std::mutex failureMutex;
    int failureCode = FC_OK;
    const auto fail = [&](size_t position, int code) {
        std::lock_guard lock(failureMutex);
        if (position < firstFailure.load()) {
            firstFailure.store(position);
            failureCode = code;
        }
    };
    // Reads the small entries at the start of the run [begin, end) into the thread's batch in
    // one turn on the shared handle; an entry whose reading fails ends it, and is refused in its
    // turn when its file is written, as if it were read there.
    const auto ReadAhead = [&](EntryReader& reader, size_t begin, size_t end, Scratch& scratch) {
        scratch.ahead.clear();
        scratch.next = 0;
        if (!scratch.batch) scratch.batch.reset(new char[kBatchBytes]);
        uint64_t used = 0;
        const auto turn = reader.Turn();
        for (size_t position = begin; position < end; ++position) {
            const Entry& entry = entries[position];
            if (entry.skip || entry.folder) continue;
            if (entry.declaredSize >= kChunkSize || entry.declaredSize + 1 > kBatchBytes - used) break;
            Scratch::Ahead ahead{entry.index, used, 0, FC_OK};
            try {
                ahead.size =
                    reader.ReadWholeInTurn(entry.index, scratch.batch.get() + used, entry.declaredSize + 1);
            } catch (const Refusal& refusal) {
                ahead.code = refusal.code;
            }
            scratch.ahead.push_back(ahead);
            if (ahead.code != FC_OK) break;
            used += ahead.size;
        }
    };
    const auto work = [&](EntryReader& reader) {
        LastFolder last;
        std::unique_ptr<Scratch> scratch;
        try {
            scratch = std::make_unique<Scratch>(sha256);
        } catch (...) {
            fail(runs[std::min(nextRun.load(), runs.size() - 1)], FC_ERR_INTERNAL);
            return;
        }
        while (true) {
            const size_t run = nextRun.fetch_add(1);
            if (run + 1 >= runs.size() || runs[run] > firstFailure.load()) return;
            if (smallFiles) {
                try {
                    ReadAhead(reader, runs[run], runs[run + 1], *scratch);
                } catch (...) {
                    // Out of memory: the run's entries are read one by one.
                    scratch->ahead.clear();
                }
            }
            for (size_t position = runs[run]; position < runs[run + 1]; ++position) {
                if (position > firstFailure.load()) return;
                try {
                    writeOne(reader, position, last, *scratch);
                } catch (const Refusal& refusal) {
                    fail(position, refusal.code);
                } catch (...) {
                    fail(position, FC_ERR_INTERNAL);
                }
            }
        }
    };

    // Small files share the one handle: reading one takes a few microseconds next to the tens
    // it takes to create it, and a handle of one's own reads the whole directory again. Larger
    // files are inflated in parallel: each helper thread opens a handle of its own on the same
    // open file; one that cannot simply does not help.
    std::mutex sharedLock;
    std::vector<std::unique_ptr<zip_t, ArchiveCloser>> handles;
    std::vector<std::unique_ptr<EntryReader>> readers;
    for (unsigned i = 1; i < workers; ++i) {
        if (smallFiles) {
            readers.push_back(std::make_unique<EntryReader>(archive, &sharedLock));
            continue;
        }
        int error = 0;
        std::unique_ptr<zip_t, ArchiveCloser> handle(
            PackageSource::Open(package, packageSize, ZIP_RDONLY, error));
        if (handle && zip_get_num_entries(handle.get(), 0) == zip_get_num_entries(archive, 0)) {
            readers.push_back(std::make_unique<EntryReader>(handle.get(), nullptr));
            handles.push_back(std::move(handle));
        }
    }
    EntryReader own(archive, smallFiles ? &sharedLock : nullptr);
    std::vector<std::thread> threads;
    try {
        for (auto& reader : readers) threads.emplace_back(work, std::ref(*reader));
    } catch (...) {
        // Fewer threads than asked for: the ones running and this one share the work.
    }
    work(own);
    for (std::thread& thread : threads) thread.join();
    if (firstFailure.load() != kNone) Refuse(failureCode);
}

void PackageUnpacker::WriteFile(EntryReader& reader, const Entry& entry, int folder, StagedFiles& staged,
                                bool replaceLater, std::atomic<uint64_t>& total, Scratch& scratch) const {
    StagedFiles::File out = staged.Create(folder, entry.index);
    {
        // The entry is read to its end, checked and closed before its file is placed.
        char* const buffer = scratch.buffer.get();
        EVP_MD_CTX* digest = nullptr;
        if (entry.expected != nullptr) {
            digest = scratch.digest.get();
            if (digest == nullptr || EVP_DigestInit_ex(digest, scratch.sha256, nullptr) != 1)
                Refuse(FC_ERR_INTERNAL);
        }
        uint64_t written = 0;
        const auto take = [&](const char* data, uint64_t size) {
            if (size > entry.declaredSize - written) Refuse(FC_ERR_SIZE_MISMATCH);
            // Every entry is held to its declared size and their sum to the limit, so this only
            // guards against a miscount.
            if (total.fetch_add(size) + size > limits_.maxTotalBytes) Refuse(FC_ERR_TOO_LARGE);
            if (digest != nullptr && EVP_DigestUpdate(digest, data, static_cast<size_t>(size)) != 1) {
                Refuse(FC_ERR_INTERNAL);
            }
            WriteAll(out.out.Get(), data, static_cast<size_t>(size));
            written += size;
        };
        // Each read asks for at most one byte beyond the declared size: that byte is proof of a
        // lie. An entry that fits the buffer is read in one go.
        if (const Scratch::Ahead* ahead = scratch.Take(entry.index); ahead != nullptr) {
            if (ahead->code != FC_OK) Refuse(ahead->code);
            take(scratch.batch.get() + ahead->offset, ahead->size);
        } else if (entry.declaredSize < kChunkSize) {
            take(buffer, reader.ReadWhole(entry.index, buffer, entry.declaredSize + 1));
        } else {
            EntryReader::Open in(reader, entry.index);
            while (true) {
                const uint64_t remaining = entry.declaredSize - written;
                const uint64_t size = in.Read(buffer, remaining >= kChunkSize ? kChunkSize : remaining + 1);
                if (size == 0) break;
                take(buffer, size);
            }
        }
        if (written != entry.declaredSize) Refuse(FC_ERR_SIZE_MISMATCH);
        if (digest != nullptr) {
            PackageManifest::Digest actual{};
            unsigned int length = 0;
            if (EVP_DigestFinal_ex(digest, actual.data(), &length) != 1 || length != actual.size()) {
                Refuse(FC_ERR_INTERNAL);
            }
            if (actual != entry.expected->sha256) Refuse(FC_ERR_HASH_MISMATCH);
        }
    }
    staged.Place(out, folder, entry.name, replaceLater);
}

}  // namespace Unpack
