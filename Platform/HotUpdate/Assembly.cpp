#include "Platform/HotUpdate/Assembly.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/HotUpdate/HotUpdateException.h"
#include "Platform/HotUpdate/HotUpdateModuleTable.h"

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
    MemoryFile() : fd_(memfd_create("hot-update-module", MFD_CLOEXEC)) {}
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

private:
    int fd_;
};

[[noreturn]] void Fail(HotUpdateError error, const std::string& detail) {
    throw HotUpdateException(error, "BadImageFormatException: " + detail);
}

// A table whose pointers the loader can follow without a check at each use.
bool TableIsWellFormed(const HotUpdateModuleTable& table) {
    if (table.assemblyName == nullptr || (table.typeCount > 0 && table.types == nullptr)) return false;
    for (size_t t = 0; t < table.typeCount; ++t) {
        const HotUpdateTypeEntry& type = table.types[t];
        if (type.name == nullptr || (type.methodCount > 0 && type.methods == nullptr)) return false;
        for (size_t m = 0; m < type.methodCount; ++m) {
            const HotUpdateMethodEntry& method = type.methods[m];
            if (method.name == nullptr || method.invoke == nullptr) return false;
            if (method.parameterCount > 0 && method.parameterKinds == nullptr) return false;
        }
    }
    return true;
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
    MemoryFile file;
    if (file.fd() < 0) Fail(HotUpdateError::BadImage, std::string("no memory file: ") + std::strerror(errno));
    if (!file.WriteAll(bytes)) {
        Fail(HotUpdateError::BadImage,
             std::string("the memory file was not written: ") + std::strerror(errno));
    }
    const std::string path = "/proc/self/fd/" + std::to_string(file.fd());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        Fail(HotUpdateError::BadImage,
             std::string("the module did not load: ") + (error ? error : "unknown error"));
    }
    auto entry = reinterpret_cast<HotUpdateModuleFunction>(dlsym(handle, HOT_UPDATE_MODULE_ENTRY));
    const HotUpdateModuleTable* table = entry ? entry() : nullptr;
    if (table == nullptr || table->abiVersion != HOT_UPDATE_ABI_VERSION || !TableIsWellFormed(*table)) {
        dlclose(handle);
        throw HotUpdateException(
            HotUpdateError::MissingEntry,
            entry == nullptr   ? "BadImageFormatException: the module exports no " HOT_UPDATE_MODULE_ENTRY
            : table == nullptr ? "BadImageFormatException: the module's table is missing"
            : table->abiVersion != HOT_UPDATE_ABI_VERSION
                ? "BadImageFormatException: the module's table has version " +
                      std::to_string(table->abiVersion) + ", not " + std::to_string(HOT_UPDATE_ABI_VERSION)
                : "BadImageFormatException: the module's table is malformed");
    }
    file.Keep();
    std::shared_ptr<Assembly> assembly(new Assembly(*table));
    Loaded().push_back(assembly);
    return assembly;
}

const std::vector<std::shared_ptr<Assembly>>& Assembly::GetLoadedAssemblies() { return Loaded(); }

// The modules themselves stay loaded (see ~Assembly); only the list is emptied.
void Assembly::ResetForTests() { Loaded().clear(); }

Assembly::Assembly(const HotUpdateModuleTable& table) : name_(table.assemblyName) {
    for (size_t i = 0; i < table.typeCount; ++i) types_.emplace_back(table.types[i]);
}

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
