// Update packages through the native unpack library. An input that starts with "PK" is the
// package file as it is; any other input is a recipe for a package built from it
// (Fuzz::BuiltPackage: names the library must keep apart from its own files, lying headers, data
// descriptors, and data repeated up to megabytes, so that packages of 4 MiB and more take the
// threaded path). The package is unpacked into a destination planted like a staging copy (a link
// to a folder outside, a hard link shared with a file outside, a folder of the library's holding
// form that is not its own). Whatever the input, the library returns one of its codes and nothing
// outside the destination changes, byte for byte. A refused package leaves the destination byte
// for byte as it was; an unpacked one leaves exactly what it holds over what was there (a file
// named like the planted link replaces the link, which is never followed): for a built package
// its recipe's entries, for a package as it is, what libzip reads from it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Unpack/TOOLUnCompress.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/UnpackFuzzing.h"

namespace fs = std::filesystem;

namespace {

using Folders = Fuzz::UnpackFolders;

const Folders& Prepare() {
    static const Folders folders = Folders::Make("fuzz-update-package");
    return folders;
}

// Room for the threaded path (4 MiB of files) and a bomb's first megabytes, no more.
constexpr uint64_t kMaxTotalBytes = uint64_t{16} << 20;
constexpr size_t kMaxEntryBytes = size_t{3} << 20;
constexpr size_t kMaxBuiltEntries = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = Prepare();
    const std::string_view input = Fuzz::AsText(data, size);
    std::optional<std::vector<Fuzz::HeldEntry>> held;
    bool large = false;
    if (input.substr(0, 2) == "PK") {
        Fuzz::WriteFile(folders.package, input);
    } else {
        FuzzedDataProvider recipe(data, size);
        const Fuzz::BuiltPackage built = Fuzz::BuiltPackage::From(recipe, kMaxBuiltEntries, kMaxEntryBytes);
        Fuzz::WriteFile(folders.package, built.Finish());
        held = built.Held();
        large = built.Large();
    }
    folders.PlantDestination();
    const auto outside = Fuzz::ContentTree(folders.parent, folders.destination);
    const auto before = Fuzz::ContentTree(folders.destination);

    const int code =
        TOOLUnCompressWithLimits(folders.package.c_str(), folders.destination.c_str(), 1000, kMaxTotalBytes);
    Fuzz::NoteUnpackCode(code, large);

    Fuzz::Check(Fuzz::IsDocumentedUnpackCode(code, false),
                "the library returned a code it does not document");
    Fuzz::CheckUnpackOutcome(code, folders, outside, before, std::move(held));
    return 0;
}
