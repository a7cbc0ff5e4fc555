#include "EngineLauncher/NativeUnpackLibrary.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <mutex>
#include <stdexcept>

#include "Platform/Engine/ResetRegistration.h"

namespace {

using UnCompressEntry = int32_t (*)(const char*, const char*);

struct Loader {
    std::mutex mutex;
    std::string path = NativeUnpackLibrary::kDefaultLibrary;
    void* library = nullptr;
    UnCompressEntry entry = nullptr;
};

Loader& State() {
    static Loader loader;
    return loader;
}

std::string LoaderError() {
    const char* reason = ::dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

UnCompressEntry FindEntry() {
    Loader& loader = State();
    std::lock_guard lock(loader.mutex);
    if (loader.entry != nullptr) return loader.entry;
    ::dlerror();
    void* library = ::dlopen(loader.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        throw std::runtime_error(
            fmt::format("TOOLUnCompress: cannot load {}: {}", loader.path, LoaderError()));
    }
    ::dlerror();
    void* symbol = ::dlsym(library, NativeUnpackLibrary::kEntryPoint);
    if (symbol == nullptr) {
        std::string reason = LoaderError();
        ::dlclose(library);
        throw std::runtime_error(fmt::format("TOOLUnCompress: {} has no entry {}: {}", loader.path,
                                             NativeUnpackLibrary::kEntryPoint, reason));
    }
    loader.library = library;
    loader.entry = reinterpret_cast<UnCompressEntry>(symbol);
    return loader.entry;
}

}  // namespace

int32_t NativeUnpackLibrary::TOOLUnCompress(const std::string& strSrcFile, const std::string& strDestDire) {
    const UnCompressEntry entry = FindEntry();
    // std::string keeps its text zero-terminated; the copies live for the call only.
    const std::string source = strSrcFile;
    const std::string destination = strDestDire;
    return entry(source.c_str(), destination.c_str());
}

void NativeUnpackLibrary::SetLibraryPath(std::string path) {
    std::lock_guard lock(State().mutex);
    State().path = std::move(path);
}

std::string NativeUnpackLibrary::LibraryPath() {
    std::lock_guard lock(State().mutex);
    return State().path;
}

void NativeUnpackLibrary::ResetForTests() {
    Loader& loader = State();
    std::lock_guard lock(loader.mutex);
    if (loader.library != nullptr) ::dlclose(loader.library);
    loader.library = nullptr;
    loader.entry = nullptr;
    loader.path = kDefaultLibrary;
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "NativeUnpackLibrary",
                                       &NativeUnpackLibrary::ResetForTests};

}  // namespace
