#pragma once

// The native unpack library "fc" (libfc.so): unpacks an update package (a zip archive) into a
// folder. The launcher loads the library by name and calls its one entry by name:
//
//   int status = TOOLUnCompress("/data/Update/res_1002.zip", "/data/Version");
//   if (status > 0) { the package's files are below /data/Version }
//
// A package is refused as a whole before anything is written when any entry would leave the
// destination (an absolute path, a ".." component, a backslash, a drive letter), is a link or a
// device, or when the entries or their declared sizes exceed the limits. While inflating, each
// entry's real size is held to its declared size, so a package that lies about its sizes stops at
// the first byte too many. Folders are created as needed; an existing link inside the destination
// is never followed.
//
// A refused package writes nothing, also when the refusal comes while writing (a lying size, a
// broken entry, a hash that differs, a full disk): the call then takes back every name it linked
// and every folder it created, and the files it would have replaced were never touched. Each file
// is written into an unnamed file in its folder, reachable by no entry's name, and linked onto
// its name once it is complete and verified; a name that is already there (a file of the
// installed version, a link) is replaced by a rename from a holding folder of the call's own
// (".fc-hold-N" at the destination's root, N chosen to be no entry's first component and new)
// once every file is written, and the holding folder is removed before the call returns. An
// existing file is replaced, never written in place, so a hard link shared with another folder
// keeps its bytes. Only an I/O error in those final renames can leave a part of them done.
// Durability is the caller's: the library syncs nothing, so a caller that needs the files on
// disk before it uses them (before it exchanges a staging folder with the version folder) syncs
// the file system itself.
//
// Result codes. Success is positive, as the launcher expects. -10 and -99 are not used here: the
// launcher gives them meanings of its own (an unpacked version below the newest one; the library
// could not be called at all). Every refusal has its own code:
//
//    1  FC_OK                      every entry was written
//   -1  FC_ERR_ARGUMENT            a path is null or empty
//   -2  FC_ERR_NO_PACKAGE          the package file does not exist or cannot be opened
//   -3  FC_ERR_NOT_A_PACKAGE       the file is not a zip archive, or its directory is inconsistent
//   -4  FC_ERR_DESTINATION         the destination is not an existing folder
//   -5  FC_ERR_ABSOLUTE_PATH       an entry name starts with "/"
//   -6  FC_ERR_PARENT_COMPONENT    an entry name has a ".." component
//   -7  FC_ERR_BACKSLASH           an entry name holds a backslash
//   -8  FC_ERR_DRIVE_LETTER        an entry name starts with a drive letter ("C:")
//   -9  FC_ERR_LINK_ENTRY          an entry is a symbolic link (or a reparse point)
//  -11  FC_ERR_SPECIAL_ENTRY       an entry is a device, a pipe, a socket, or a folder without "/"
//  -12  FC_ERR_BAD_NAME            an entry name is empty or has an empty or "." component
//  -13  FC_ERR_TOO_MANY_ENTRIES    more entries than the limit
//  -14  FC_ERR_TOO_LARGE           the unpacked size would exceed the limit
//  -15  FC_ERR_SIZE_MISMATCH       an entry inflates to another size than it declares
//  -16  FC_ERR_UNSUPPORTED         an entry is encrypted or uses an unknown compression method
//  -17  FC_ERR_READ                an entry's data cannot be read (bad checksum, broken stream)
//  -18  FC_ERR_WRITE               a folder or file cannot be created, written or renamed
//  -19  FC_ERR_LINK_IN_DESTINATION a folder on an entry's path is an existing link
//  -20  FC_ERR_INTERNAL            anything else (out of memory); never an exception
//
// Signed packages (TOOLUnCompressSigned, the launcher's update road) add their own refusals; a
// refused package writes nothing:
//
//  -21  FC_ERR_NO_KEY              the public key is missing, not base64 or not 32 bytes
//  -22  FC_ERR_NO_MANIFEST         "manifest.json" or "manifest.sig" is missing or unreadable
//  -23  FC_ERR_BAD_SIGNATURE       the signature does not verify over the manifest's bytes
//  -24  FC_ERR_BAD_MANIFEST        the manifest is not the expected JSON form
//  -25  FC_ERR_MANIFEST_MISMATCH   the entries differ from the manifest (missing, extra, size)
//  -26  FC_ERR_HASH_MISMATCH       an entry's SHA-256 differs from the manifest's
//
// Limits: TOOLUnCompress uses the defaults below; TOOLUnCompressWithLimits takes them per call.
//
// Threading: no state is kept between calls; calls on different packages and destinations may
// run on different threads at once. A call blocks its thread until the package is unpacked; a
// large package is inflated on up to four threads of the call's own (sharing one reading of
// the package's directory when it holds many small files), which end before it returns, and the
// result is the one a single thread would give.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    FC_OK = 1,
    FC_ERR_ARGUMENT = -1,
    FC_ERR_NO_PACKAGE = -2,
    FC_ERR_NOT_A_PACKAGE = -3,
    FC_ERR_DESTINATION = -4,
    FC_ERR_ABSOLUTE_PATH = -5,
    FC_ERR_PARENT_COMPONENT = -6,
    FC_ERR_BACKSLASH = -7,
    FC_ERR_DRIVE_LETTER = -8,
    FC_ERR_LINK_ENTRY = -9,
    FC_ERR_SPECIAL_ENTRY = -11,
    FC_ERR_BAD_NAME = -12,
    FC_ERR_TOO_MANY_ENTRIES = -13,
    FC_ERR_TOO_LARGE = -14,
    FC_ERR_SIZE_MISMATCH = -15,
    FC_ERR_UNSUPPORTED = -16,
    FC_ERR_READ = -17,
    FC_ERR_WRITE = -18,
    FC_ERR_LINK_IN_DESTINATION = -19,
    FC_ERR_INTERNAL = -20,
    FC_ERR_NO_KEY = -21,
    FC_ERR_NO_MANIFEST = -22,
    FC_ERR_BAD_SIGNATURE = -23,
    FC_ERR_BAD_MANIFEST = -24,
    FC_ERR_MANIFEST_MISMATCH = -25,
    FC_ERR_HASH_MISMATCH = -26,
};

// The default limits: far above any real update package, far below what fills a device.
#define FC_DEFAULT_MAX_ENTRIES UINT64_C(100000)
#define FC_DEFAULT_MAX_TOTAL_BYTES (UINT64_C(4) << 30)

__attribute__((visibility("default"))) int TOOLUnCompress(const char* package, const char* destination);

// The same with the limits given: at most `maxEntries` entries and `maxTotalBytes` bytes unpacked.
__attribute__((visibility("default"))) int TOOLUnCompressWithLimits(const char* package,
                                                                    const char* destination,
                                                                    uint64_t maxEntries,
                                                                    uint64_t maxTotalBytes);

// A signed package: "manifest.json" (the resource version and every other file entry with its
// size and SHA-256) and "manifest.sig" (Ed25519 over the manifest's exact bytes) are checked
// against `publicKeyBase64` before anything is written; every file's SHA-256 is computed as it
// is inflated, and a file whose hash differs refuses the package, which then writes nothing. On
// success the manifest and the signature are written at the top of the destination too.
__attribute__((visibility("default"))) int TOOLUnCompressSigned(const char* package, const char* destination,
                                                                const char* publicKeyBase64);

__attribute__((visibility("default"))) int TOOLUnCompressSignedWithLimits(const char* package,
                                                                          const char* destination,
                                                                          const char* publicKeyBase64,
                                                                          uint64_t maxEntries,
                                                                          uint64_t maxTotalBytes);

#ifdef __cplusplus
}
#endif
