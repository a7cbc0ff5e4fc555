// Update packages through the native unpack library: the input is the package file, unpacked
// into a fresh destination that holds a link to a folder outside it. Whatever the input, the
// library returns one of its codes, writes nothing outside the destination (the parent folder
// is walked before and after), never writes through the link and leaves no temporary file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = Prepare();
    fs::remove_all(folders.destination);
    fs::create_directory(folders.destination);
    fs::create_directory_symlink(folders.parent / "outside", folders.destination / "Data");
    Fuzz::WriteFile(folders.package, Fuzz::AsText(data, size));
    const auto before = Fuzz::FolderTree(folders.parent, folders.destination);

    // Small limits keep a bomb from filling the disk of the fuzzing machine.
    const int code = TOOLUnCompressWithLimits(folders.package.c_str(), folders.destination.c_str(), 1000,
                                              uint64_t{4} << 20);

    Fuzz::Check(Fuzz::IsDocumentedUnpackCode(code, false),
                "the library returned a code it does not document");
    Fuzz::Check(Fuzz::FolderTree(folders.parent, folders.destination) == before,
                "something outside the destination changed");
    Fuzz::Check(fs::is_symlink(folders.destination / "Data"), "the link in the destination was replaced");
    for (const auto& item : fs::recursive_directory_iterator(folders.destination)) {
        Fuzz::Check(item.path().filename().string().rfind(".fc-", 0) != 0,
                    "a temporary file was left behind");
    }
    return 0;
}
