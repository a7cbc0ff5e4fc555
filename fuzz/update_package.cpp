// Update packages through the native unpack library: the input is the package file, unpacked
// into a fresh destination that holds a link to a folder outside it. Whatever the input, the
// library returns one of its codes, writes nothing outside the destination (the parent folder
// is walked before and after), never writes through the link and leaves no temporary file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "Platform/Unpack/TOOLUnCompress.h"
#include "fuzz/FuzzEnvironment.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path parent;
    fs::path destination;
    fs::path package;
};

const Folders& Prepare() {
    static const Folders folders = [] {
        Folders made;
        made.parent = fs::temp_directory_path() / "fuzz-update-package";
        fs::remove_all(made.parent);
        fs::create_directories(made.parent / "outside");
        std::ofstream(made.parent / "outside" / "keep.txt") << "outside";
        made.destination = made.parent / "Version";
        made.package = made.parent / "package.zip";
        return made;
    }();
    return folders;
}

// Every path below the parent with its kind and size, the destination's contents left out.
std::map<std::string, std::string> Outside(const Folders& folders) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folders.parent); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().lexically_relative(folders.parent).generic_string();
        if (it->path() == folders.destination) {
            it.disable_recursion_pending();
            tree[name] = "<destination>";
        } else if (it->is_symlink()) {
            tree[name] = "<link " + fs::read_symlink(it->path()).string() + ">";
        } else if (it->is_directory()) {
            tree[name] = "<folder>";
        } else {
            tree[name] = std::to_string(it->file_size());
        }
    }
    return tree;
}

const std::set<int> kCodes = {
    FC_OK,
    FC_ERR_ARGUMENT,
    FC_ERR_NO_PACKAGE,
    FC_ERR_NOT_A_PACKAGE,
    FC_ERR_DESTINATION,
    FC_ERR_ABSOLUTE_PATH,
    FC_ERR_PARENT_COMPONENT,
    FC_ERR_BACKSLASH,
    FC_ERR_DRIVE_LETTER,
    FC_ERR_LINK_ENTRY,
    FC_ERR_SPECIAL_ENTRY,
    FC_ERR_BAD_NAME,
    FC_ERR_TOO_MANY_ENTRIES,
    FC_ERR_TOO_LARGE,
    FC_ERR_SIZE_MISMATCH,
    FC_ERR_UNSUPPORTED,
    FC_ERR_READ,
    FC_ERR_WRITE,
    FC_ERR_LINK_IN_DESTINATION,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = Prepare();
    fs::remove_all(folders.destination);
    fs::create_directory(folders.destination);
    fs::create_directory_symlink(folders.parent / "outside", folders.destination / "Data");
    Fuzz::WriteFile(folders.package, Fuzz::AsText(data, size));
    const auto before = Outside(folders);

    // Small limits keep a bomb from filling the disk of the fuzzing machine.
    const int code = TOOLUnCompressWithLimits(folders.package.c_str(), folders.destination.c_str(), 1000,
                                              uint64_t{4} << 20);

    Fuzz::Check(kCodes.count(code) == 1, "the library returned a code it does not document");
    Fuzz::Check(Outside(folders) == before, "something outside the destination changed");
    Fuzz::Check(fs::is_symlink(folders.destination / "Data"), "the link in the destination was replaced");
    for (const auto& item : fs::recursive_directory_iterator(folders.destination)) {
        Fuzz::Check(item.path().filename().string().rfind(".fc-", 0) != 0,
                    "a temporary file was left behind");
    }
    return 0;
}
