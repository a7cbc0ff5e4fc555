/*
 * Both unpack calls share one process-wide record: under its lock they take a cached entry pointer
 * or resolve it, then run the library with the lock released, on copies of the strings. The first
 * successful lookup fixes the library handle, and the other entry is then sought in that same
 * handle, whatever path is set by then. Load and lookup failures become exceptions, while the
 * library's status code is returned unchanged.
 */
#include "EngineLauncher/NativeUnpackLibrary.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <mutex>
#include <stdexcept>

#include "Platform/Engine/ResetRegistration.h"

namespace {

using UnCompressEntry = int32_t (*)(const char*, const char*);
using UnCompressSignedEntry = int32_t (*)(const char*, const char*, const char*);

// Either entry is non-null only while `library` is open, because both point into it; `path` is
// read for loading only while `library` is null.
struct Loader {
    std::mutex mutex;
    std::string path = NativeUnpackLibrary::kDefaultLibrary;
    // Kept open once an entry has been found in it.
    void* library = nullptr;
    UnCompressEntry entry = nullptr;
    UnCompressSignedEntry signedEntry = nullptr;
};

Loader& State() {
    static Loader loader;
    return loader;
}

// dlerror hands out its text once and then clears it, so call this once per failure; a second call
// in a row would give "unknown reason".
std::string LoaderError() {
    const char* reason = ::dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

// Looks `name` up in the kept library, or in a freshly loaded one that is kept only when the
// lookup succeeds. The caller holds the lock.
void* FindSymbol(Loader& loader, const char* name) {
    void* library = loader.library;
    const bool fresh = library == nullptr;
    if (fresh) {
        ::dlerror();
        // RTLD_NOW makes unresolved functions fail here, with a reason, instead of in the middle
        // of an unpack; RTLD_LOCAL keeps the library's symbols out of the lookups of libraries
        // loaded later.
        library = ::dlopen(loader.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            throw std::runtime_error(
                fmt::format("TOOLUnCompress: cannot load {}: {}", loader.path, LoaderError()));
        }
    }
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        // Taken before dlclose, which can replace the pending error text.
        std::string reason = LoaderError();
        // A kept handle stays open, since the other entry may already be cached from it.
        if (fresh) ::dlclose(library);
        throw std::runtime_error(
            fmt::format("TOOLUnCompress: {} has no entry {}: {}", loader.path, name, reason));
    }
    loader.library = library;
    return symbol;
}

UnCompressEntry FindEntry() {
    Loader& loader = State();
    std::lock_guard lock(loader.mutex);
    if (loader.entry == nullptr) {
        loader.entry =
            reinterpret_cast<UnCompressEntry>(FindSymbol(loader, NativeUnpackLibrary::kEntryPoint));
    }
    return loader.entry;
}

UnCompressSignedEntry FindSignedEntry() {
    Loader& loader = State();
    std::lock_guard lock(loader.mutex);
    if (loader.signedEntry == nullptr) {
        loader.signedEntry = reinterpret_cast<UnCompressSignedEntry>(
            FindSymbol(loader, NativeUnpackLibrary::kSignedEntryPoint));
    }
    return loader.signedEntry;
}

}  // namespace

int32_t NativeUnpackLibrary::TOOLUnCompress(const std::string& strSrcFile, const std::string& strDestDire) {
    const UnCompressEntry entry = FindEntry();
    // std::string keeps its text zero-terminated; the copies live for the call only.
    const std::string source = strSrcFile;
    const std::string destination = strDestDire;
    return entry(source.c_str(), destination.c_str());
}

int32_t NativeUnpackLibrary::TOOLUnCompressSigned(const std::string& strSrcFile,
                                                  const std::string& strDestDire,
                                                  const std::string& publicKeyBase64) {
    const UnCompressSignedEntry entry = FindSignedEntry();
    const std::string source = strSrcFile;
    const std::string destination = strDestDire;
    const std::string key = publicKeyBase64;
    return entry(source.c_str(), destination.c_str(), key.c_str());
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
    // The cached entries would dangle once the library is closed, so they are cleared under the
    // same lock.
    if (loader.library != nullptr) ::dlclose(loader.library);
    loader.library = nullptr;
    loader.entry = nullptr;
    loader.signedEntry = nullptr;
    loader.path = kDefaultLibrary;
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "NativeUnpackLibrary",
                                       &NativeUnpackLibrary::ResetForTests};

}  // namespace
