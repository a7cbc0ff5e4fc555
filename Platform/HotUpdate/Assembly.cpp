#include "Platform/HotUpdate/Assembly.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/HotUpdate/HotUpdateException.h"
#include "Platform/HotUpdate/HotUpdateModuleTable.h"
#include "Platform/HotUpdate/ModuleImage.h"

namespace HotUpdate {

namespace {

std::vector<std::shared_ptr<Assembly>>& Loaded() {
    static std::vector<std::shared_ptr<Assembly>> assemblies;
    return assemblies;
}

constexpr unsigned char kElfMagic[] = {0x7f, 'E', 'L', 'F'};

// Closes the descriptor when a load fails. A module that loads keeps its descriptor for the rest
// of the process: the dynamic loader knows a module by the path it was opened by, and a descriptor
// number used again would name the earlier module instead of the new bytes.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("hot-update-module", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {}
    ~MemoryFile() {
        if (fd_ >= 0) close(fd_);
    }
    void Keep() { fd_ = -1; }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return fd_; }

    bool WriteAll(std::span<const uint8_t> bytes) const {
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            written += static_cast<size_t>(n);
        }
        return true;
    }

    bool Seal() const { return fcntl(fd_, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) == 0; }

private:
    int fd_;
};

[[noreturn]] void Fail(HotUpdateError error, const std::string& detail) {
    throw HotUpdateException(error, "BadImageFormatException: " + detail);
}

// A name in the table is at most this long; a longer one is damage, not a name.
constexpr size_t kMaxName = 4096;

struct TableMalformed {
    std::string reason;
};

// Reads the module's table through the module's mapped segments only: every pointer must lie in
// a readable segment of the module (an entry function in its code), every array must fit in the
// segment it starts in, every name must end in NUL there. Reads copy the bytes, so a damaged
// pointer that is not aligned is no misaligned load.
class TableReader {
public:
    TableReader(const ModuleImage& image, uintptr_t base) : image_(image), base_(base) {}

    template <typename T>
    T Copy(const void* at, const char* what) const {
        const auto address = reinterpret_cast<uintptr_t>(at);
        if (!image_.Contains(base_, address, sizeof(T), PF_R)) Malformed(std::string(what) + " lies outside the module");
        T value;
        std::memcpy(&value, at, sizeof(T));
        return value;
    }

    // `count` elements of T from `at`, all inside one readable segment.
    template <typename T>
    std::vector<T> Array(const void* at, size_t count, const char* what) const {
        if (count == 0) return {};
        const auto address = reinterpret_cast<uintptr_t>(at);
        if (count > image_.BytesFrom(base_, address, PF_R) / sizeof(T))
            Malformed(std::string(what) + " reach past the module's segment (" + std::to_string(count) + ")");
        std::vector<T> values(count);
        std::memcpy(values.data(), at, count * sizeof(T));
        return values;
    }

    std::string Name(const char* at, const char* what) const {
        const size_t room = std::min(image_.BytesFrom(base_, reinterpret_cast<uintptr_t>(at), PF_R), kMaxName);
        const void* end = room == 0 ? nullptr : std::memchr(at, '\0', room);
        if (end == nullptr) Malformed(std::string(what) + " does not end within the module");
        return std::string(at, static_cast<const char*>(end));
    }

    void Code(const void* at, const char* what) const {
        if (!image_.Contains(base_, reinterpret_cast<uintptr_t>(at), 1, PF_X))
            Malformed(std::string(what) + " lies outside the module's code");
    }

    [[noreturn]] static void Malformed(std::string reason) { throw TableMalformed{std::move(reason)}; }

private:
    const ModuleImage& image_;
    uintptr_t base_;
};

std::vector<Type> ReadTypes(const TableReader& reader, const HotUpdateModuleTable& table) {
    std::vector<Type> types;
    for (const HotUpdateTypeEntry& type : reader.Array<HotUpdateTypeEntry>(table.types, table.typeCount, "the types")) {
        std::string typeName = reader.Name(type.name, "a type's name");
        std::vector<MethodInfo> methods;
        for (const HotUpdateMethodEntry& method :
             reader.Array<HotUpdateMethodEntry>(type.methods, type.methodCount, "a type's methods")) {
            std::string methodName = reader.Name(method.name, "a method's name");
            reader.Code(reinterpret_cast<const void*>(method.invoke), "a method's entry");
            methods.emplace_back(std::move(methodName),
                                 reader.Array<uint32_t>(method.parameterKinds, method.parameterCount,
                                                        "a method's parameters"),
                                 method.returnKind, method.invoke);
        }
        types.emplace_back(std::move(typeName), std::move(methods));
    }
    return types;
}

[[noreturn]] void FailEntry(const std::string& detail) {
    throw HotUpdateException(HotUpdateError::MissingEntry, "BadImageFormatException: " + detail);
}

}  // namespace

std::shared_ptr<Assembly> Assembly::Load(std::span<const uint8_t> bytes) {
    Engine::MainThread::Check("HotUpdate::Assembly::Load");
    // Anything that is not even an image of the native format fails here, with a plain message,
    // before the dynamic loader sees it.
    if (bytes.size() < sizeof(kElfMagic) || std::memcmp(bytes.data(), kElfMagic, sizeof(kElfMagic)) != 0) {
        Fail(HotUpdateError::BadImage,
             "the bytes are not a module image (" + std::to_string(bytes.size()) + " bytes)");
    }
    // Whatever the dynamic loader would trust blindly is checked first.
    const ModuleImage image = ModuleImage::Check(bytes);
    MemoryFile file;
    if (file.fd() < 0) Fail(HotUpdateError::BadImage, std::string("no memory file: ") + std::strerror(errno));
    if (!file.WriteAll(bytes)) {
        Fail(HotUpdateError::BadImage,
             std::string("the memory file was not written: ") + std::strerror(errno));
    }
    // Sealed, the file the loader maps is the bytes that were checked.
    if (!file.Seal()) Fail(HotUpdateError::BadImage, std::string("the memory file was not sealed: ") + std::strerror(errno));
    const std::string path = "/proc/self/fd/" + std::to_string(file.fd());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        Fail(HotUpdateError::BadImage,
             std::string("the module did not load: ") + (error ? error : "unknown error"));
    }
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        dlclose(handle);
        Fail(HotUpdateError::BadImage, "the loaded module has no link map");
    }
    const uintptr_t base = map->l_addr;
    std::string name;
    std::vector<Type> types;
    try {
        auto entry = reinterpret_cast<HotUpdateModuleFunction>(dlsym(handle, HOT_UPDATE_MODULE_ENTRY));
        if (entry == nullptr) FailEntry("the module exports no " HOT_UPDATE_MODULE_ENTRY);
        if (!image.Contains(base, reinterpret_cast<uintptr_t>(entry), 1, PF_X)) {
            FailEntry("the module's " HOT_UPDATE_MODULE_ENTRY " lies outside its code");
        }
        const HotUpdateModuleTable* at = entry();
        if (at == nullptr) FailEntry("the module's table is missing");
        const TableReader reader(image, base);
        try {
            const auto table = reader.Copy<HotUpdateModuleTable>(at, "the table");
            if (table.abiVersion != HOT_UPDATE_ABI_VERSION) {
                FailEntry("the module's table has version " + std::to_string(table.abiVersion) + ", not " +
                          std::to_string(HOT_UPDATE_ABI_VERSION));
            }
            name = reader.Name(table.assemblyName, "the assembly's name");
            types = ReadTypes(reader, table);
        } catch (const TableMalformed& malformed) {
            FailEntry("the module's table is malformed: " + malformed.reason);
        }
    } catch (const HotUpdateException&) {
        dlclose(handle);
        throw;
    }
    file.Keep();
    std::shared_ptr<Assembly> assembly(new Assembly(std::move(name), std::move(types)));
    Loaded().push_back(assembly);
    return assembly;
}

const std::vector<std::shared_ptr<Assembly>>& Assembly::GetLoadedAssemblies() { return Loaded(); }

// The modules themselves stay loaded (see ~Assembly); only the list is emptied.
void Assembly::ResetForTests() { Loaded().clear(); }

Assembly::Assembly(std::string name, std::vector<Type> types) : name_(std::move(name)), types_(std::move(types)) {}

// The module stays mapped: there is no unload, and a type or method found in it may outlive the
// assembly object.
Assembly::~Assembly() = default;

const Type* Assembly::GetType(std::string_view name) const {
    for (const Type& type : types_) {
        if (type.Name() == name) return &type;
    }
    return nullptr;
}

namespace {
const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "HotUpdate::Assembly",
                                       &Assembly::ResetForTests};
}  // namespace

}  // namespace HotUpdate
