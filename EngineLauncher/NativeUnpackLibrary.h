#pragma once

// The native unpack library: the shared library "fc" and its two C entry points
//
//   int TOOLUnCompress(const char* srcFile, const char* destDir);
//   int TOOLUnCompressSigned(const char* srcFile, const char* destDir, const char* publicKeyBase64);
//
// which unpack an update package file into a folder and return a status code (above 0 is
// success); the signed one first checks the package's signed manifest against the key. The
// library is loaded by name ("libfc.so", found by the dynamic loader's search) and each entry
// looked up on its first call; only a successful lookup is kept, so a call after a failed one
// tries again. Once an entry has been found, its library stays in use for the rest of the
// process.
//
//   int32_t status = NativeUnpackLibrary::TOOLUnCompress(packagePath, versionFolder);
//
// A missing library or entry raises std::runtime_error (with the loader's reason) to the
// caller. Strings are passed as zero-terminated UTF-8, in buffers that live for the call only.
//
// Threading: safe from any thread (one lock guards the lookup); the call itself runs on the
// caller's thread and blocks it until the library returns.

#include <cstdint>
#include <string>

class NativeUnpackLibrary {
public:
    static constexpr const char* kDefaultLibrary = "libfc.so";
    static constexpr const char* kEntryPoint = "TOOLUnCompress";
    static constexpr const char* kSignedEntryPoint = "TOOLUnCompressSigned";

    NativeUnpackLibrary() = delete;

    static int32_t TOOLUnCompress(const std::string& strSrcFile, const std::string& strDestDire);
    static int32_t TOOLUnCompressSigned(const std::string& strSrcFile, const std::string& strDestDire,
                                        const std::string& publicKeyBase64);

    // Where the next lookup loads the library from: a file name for the loader's search, or a
    // path. It has no effect once an entry has been found.
    static void SetLibraryPath(std::string path);
    static std::string LibraryPath();

    // Forgets the entries, closes the library and restores the default name (tests).
    static void ResetForTests();
};
