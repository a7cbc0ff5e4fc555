#pragma once

// The work behind the library's C entries: checks every entry of a package, then writes them
// below the destination. Refusals travel as result codes (see TOOLUnCompress.h); Unpack catches
// everything, so nothing it calls can throw past it.
//
//   Unpack::PackageUnpacker unpacker({FC_DEFAULT_MAX_ENTRIES, FC_DEFAULT_MAX_TOTAL_BYTES});
//   int status = unpacker.Unpack(packagePath, destinationPath);
//
// Folders are opened one component at a time below a handle on the destination, never following
// a link, so an entry cannot be steered out of the destination by a link already on disk.

#include <cstdint>
#include <string>
#include <vector>

struct zip;

namespace Unpack {

class PackageUnpacker {
public:
    struct Limits {
        uint64_t maxEntries;
        uint64_t maxTotalBytes;
    };

    explicit PackageUnpacker(Limits limits) : limits_(limits) {}

    int Unpack(const char* package, const char* destination) noexcept;

private:
    // One entry that passed the checks: its index, its path components, its declared size.
    struct Entry {
        uint64_t index = 0;
        std::vector<std::string> components;
        bool folder = false;
        uint64_t declaredSize = 0;
    };

    std::vector<Entry> CheckEntries(zip* archive) const;
    void WriteEntries(zip* archive, const std::vector<Entry>& entries, int destination) const;
    void WriteFile(zip* archive, const Entry& entry, int folder, uint64_t& total) const;

    Limits limits_;
};

}  // namespace Unpack
