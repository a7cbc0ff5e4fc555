#pragma once

// The work behind the library's C entries: checks every entry of a package, then writes them
// below the destination. Refusals travel as result codes (see TOOLUnCompress.h); Unpack catches
// everything, so nothing it calls can throw past it.
//
//   Unpack::PackageUnpacker unpacker({FC_DEFAULT_MAX_ENTRIES, FC_DEFAULT_MAX_TOTAL_BYTES});
//   int status = unpacker.Unpack(packagePath, destinationPath);
//
// Large packages are inflated on a few threads, each with its own libzip handle on the one open
// package file; packages of many small files share the one handle, taken in turn. The result is
// the same as on one thread (see WriteEntries).
//
// Folders are opened one component at a time below a handle on the destination, never following
// a link, so an entry cannot be steered out of the destination by a link already on disk.
//
// Files are placed by StagedFiles (PackageUnpacker.cpp): unnamed until verified, linked onto
// free names, renamed onto taken ones only once every file is written, all taken back on a
// refusal.
//
// UnpackSigned adds the signed package's checks before anything is written (the key, the
// manifest and its signature, the entries against the manifest) and checks each file's SHA-256
// before it is given its name.

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Unpack/PackageManifest.h"

struct zip;

namespace Unpack {

class StagedFiles;

class PackageUnpacker {
public:
    struct Limits {
        uint64_t maxEntries;
        uint64_t maxTotalBytes;
    };

    explicit PackageUnpacker(Limits limits) : limits_(limits) {}

    int Unpack(const char* package, const char* destination) noexcept;
    int UnpackSigned(const char* package, const char* destination, const char* publicKeyBase64) noexcept;

private:
    // One entry that passed the checks. Its name is a view into the libzip handle's own copy of
    // the directory (a folder's without its "/"), so the handle outlives every Entry; a package
    // of many small files then costs no allocation per entry here.
    struct Entry {
        std::string_view name;
        uint64_t index = 0;
        uint64_t declaredSize = 0;
        // Signed packages: the manifest's record of the file, or nothing for the manifest's own
        // entries, which are written last from the bytes that were verified.
        const PackageManifest::File* expected = nullptr;
        bool folder = false;
        bool skip = false;
    };
    class EntryReader;
    struct Scratch;

    std::vector<Entry> CheckEntries(zip* archive) const;
    static void MatchManifest(zip* archive, std::vector<Entry>& entries, const PackageManifest::Key& key,
                              PackageManifest& manifest, std::string& manifestBytes,
                              std::string& signatureBytes);
    static std::set<std::string> HoldingLikeNames(const std::vector<Entry>& entries);
    // `package` is the open package file (of `packageSize` bytes) that `archive` reads; helper
    // threads open their own handles on it or share `archive` (see WriteEntries).
    void WriteEntries(zip* archive, const std::vector<Entry>& entries, StagedFiles& staged, int package,
                      uint64_t packageSize) const;
    void WriteFile(EntryReader& reader, const Entry& entry, int folder, StagedFiles& staged,
                   bool replaceLater, std::atomic<uint64_t>& total, Scratch& scratch) const;

    Limits limits_;
};

}  // namespace Unpack
