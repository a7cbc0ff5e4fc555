/*
 * Each C entry builds an unpacker for that one call and returns its status unchanged; the entries
 * differ only in where the limits come from and in whether Unpack or UnpackSigned runs.
 */
#include "Platform/Unpack/TOOLUnCompress.h"

#include "Platform/Unpack/PackageUnpacker.h"

// The entries are noexcept all the way down: PackageUnpacker::Unpack turns every failure into a
// result code, so no exception crosses into the C caller.

extern "C" int TOOLUnCompress(const char* package, const char* destination) {
    // The unpacker is a temporary that lives until the whole expression ends, so it outlasts the
    // call and leaves nothing behind for the next one.
    return Unpack::PackageUnpacker({FC_DEFAULT_MAX_ENTRIES, FC_DEFAULT_MAX_TOTAL_BYTES})
        .Unpack(package, destination);
}

// Both limits have the same type, so swapping them would still compile: the entry count comes
// first, the byte total second.
extern "C" int TOOLUnCompressWithLimits(const char* package, const char* destination, uint64_t maxEntries,
                                        uint64_t maxTotalBytes) {
    return Unpack::PackageUnpacker({maxEntries, maxTotalBytes}).Unpack(package, destination);
}

extern "C" int TOOLUnCompressSigned(const char* package, const char* destination,
                                    const char* publicKeyBase64) {
    return Unpack::PackageUnpacker({FC_DEFAULT_MAX_ENTRIES, FC_DEFAULT_MAX_TOTAL_BYTES})
        .UnpackSigned(package, destination, publicKeyBase64);
}

extern "C" int TOOLUnCompressSignedWithLimits(const char* package, const char* destination,
                                              const char* publicKeyBase64, uint64_t maxEntries,
                                              uint64_t maxTotalBytes) {
    return Unpack::PackageUnpacker({maxEntries, maxTotalBytes})
        .UnpackSigned(package, destination, publicKeyBase64);
}
