#include "Platform/Unpack/PackageUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>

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

// The unix file type bits of the external attributes, as zip tools store them.
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixFolder = 0040000;
constexpr uint32_t kUnixLink = 0120000;
// The attribute of a link (a reparse point) in archives written on Windows.
constexpr uint32_t kDosReparsePoint = 0x400;
constexpr uint32_t kDosFolder = 0x10;

constexpr size_t kChunkSize = 256 * 1024;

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

bool IsDriveLetter(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return false;
    const char c = name[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The entry's path components; a name ending in "/" is a folder. Refuses every name that could
// leave the destination or that means something else on another system.
std::vector<std::string> SplitName(std::string_view name, bool& folder) {
    if (name.empty()) Refuse(FC_ERR_BAD_NAME);
    if (name.front() == '/') Refuse(FC_ERR_ABSOLUTE_PATH);
    if (name.find('\\') != std::string_view::npos) Refuse(FC_ERR_BACKSLASH);
    if (IsDriveLetter(name)) Refuse(FC_ERR_DRIVE_LETTER);
    folder = name.back() == '/';
    if (folder) name.remove_suffix(1);
    std::vector<std::string> components;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") Refuse(FC_ERR_PARENT_COMPONENT);
        if (part.empty() || part == ".") Refuse(FC_ERR_BAD_NAME);
        components.emplace_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return components;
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

// Opens (creating when missing) the folder `name` below `parent`, refusing to pass through a link.
Descriptor OpenFolder(int parent, const std::string& name) {
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) Refuse(FC_ERR_WRITE);
    Descriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0) {
        struct stat info {};
        if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            Refuse(FC_ERR_LINK_IN_DESTINATION);
        }
        Refuse(FC_ERR_WRITE);
    }
    return folder;
}

// The folder holding the entry's last component (or the entry itself when it is a folder).
Descriptor OpenFolders(int destination, const std::vector<std::string>& components, size_t count) {
    Descriptor folder(::fcntl(destination, F_DUPFD_CLOEXEC, 0));
    if (folder.Get() < 0) Refuse(FC_ERR_INTERNAL);
    for (size_t i = 0; i < count; ++i) folder = OpenFolder(folder.Get(), components[i]);
    return folder;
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

}  // namespace

int PackageUnpacker::Unpack(const char* package, const char* destination) noexcept {
    try {
        if (package == nullptr || destination == nullptr || *package == '\0' || *destination == '\0') {
            return FC_ERR_ARGUMENT;
        }
        int error = 0;
        std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(package, ZIP_RDONLY | ZIP_CHECKCONS, &error));
        if (!archive) return OpenFailureCode(error);
        const std::vector<Entry> entries = CheckEntries(archive.get());

        Descriptor folder(::open(destination, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() < 0) return FC_ERR_DESTINATION;
        WriteEntries(archive.get(), entries, folder.Get());
        return FC_OK;
    } catch (const Refusal& refusal) {
        return refusal.code;
    } catch (...) {
        return FC_ERR_INTERNAL;
    }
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
        entry.components = SplitName(stat.name, entry.folder);
        CheckKind(archive, index, entry.folder);
        if (stat.encryption_method != ZIP_EM_NONE) Refuse(FC_ERR_UNSUPPORTED);
        if (zip_compression_method_supported(stat.comp_method, 0) == 0) Refuse(FC_ERR_UNSUPPORTED);
        entry.declaredSize = entry.folder ? 0 : stat.size;
        if (entry.declaredSize > limits_.maxTotalBytes - total) Refuse(FC_ERR_TOO_LARGE);
        total += entry.declaredSize;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void PackageUnpacker::WriteEntries(zip* archive, const std::vector<Entry>& entries, int destination) const {
    uint64_t total = 0;
    for (const Entry& entry : entries) {
        if (entry.folder) {
            OpenFolders(destination, entry.components, entry.components.size());
            continue;
        }
        const Descriptor folder = OpenFolders(destination, entry.components, entry.components.size() - 1);
        WriteFile(archive, entry, folder.Get(), total);
    }
}

void PackageUnpacker::WriteFile(zip* archive, const Entry& entry, int folder, uint64_t& total) const {
    // A name of our own, short enough for any leaf name, tried until it is free.
    std::string temporary;
    Descriptor out(-1);
    for (int attempt = 0; out.Get() < 0; ++attempt) {
        if (attempt == 100) Refuse(FC_ERR_WRITE);
        temporary = ".fc-" + std::to_string(entry.index) + "-" + std::to_string(attempt) + ".part";
        out = Descriptor(
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.Get() < 0 && errno != EEXIST) Refuse(FC_ERR_WRITE);
    }
    try {
        std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(archive, entry.index, 0));
        if (!in) Refuse(ReadFailureCode(zip_error_code_zip(zip_get_error(archive))));
        std::unique_ptr<char[]> buffer(new char[kChunkSize]);
        uint64_t written = 0;
        while (true) {
            // Asks for at most one byte beyond the declared size: that byte is proof of a lie.
            const uint64_t remaining = entry.declaredSize - written;
            const uint64_t wanted = remaining >= kChunkSize ? kChunkSize : remaining + 1;
            const zip_int64_t got = zip_fread(in.get(), buffer.get(), wanted);
            if (got < 0) Refuse(ReadFailureCode(zip_error_code_zip(zip_file_get_error(in.get()))));
            if (got == 0) break;
            const uint64_t size = static_cast<uint64_t>(got);
            if (size > entry.declaredSize - written) Refuse(FC_ERR_SIZE_MISMATCH);
            if (size > limits_.maxTotalBytes - total) Refuse(FC_ERR_TOO_LARGE);
            WriteAll(out.Get(), buffer.get(), static_cast<size_t>(size));
            written += size;
            total += size;
        }
        if (written != entry.declaredSize) Refuse(FC_ERR_SIZE_MISMATCH);
        if (!out.Close()) Refuse(FC_ERR_WRITE);
        if (::renameat(folder, temporary.c_str(), folder, entry.components.back().c_str()) != 0) {
            Refuse(FC_ERR_WRITE);
        }
    } catch (...) {
        out.Close();
        ::unlinkat(folder, temporary.c_str(), 0);
        throw;
    }
}

}  // namespace Unpack
