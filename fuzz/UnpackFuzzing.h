#pragma once

// What the two unpack targets share: a snapshot of a folder tree, to show that nothing outside
// the destination changed, and the result codes the library documents.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "Platform/Unpack/TOOLUnCompress.h"

namespace Fuzz {

// The folders of one unpack target: a parent holding an "outside" folder with one file, the
// destination "Version" and the package file. Made once per process, fresh.
struct UnpackFolders {
    std::filesystem::path parent;
    std::filesystem::path destination;
    std::filesystem::path package;

    static UnpackFolders Make(const std::string& name) {
        namespace fs = std::filesystem;
        UnpackFolders made;
        made.parent = fs::temp_directory_path() / name;
        fs::remove_all(made.parent);
        fs::create_directories(made.parent / "outside");
        std::ofstream(made.parent / "outside" / "keep.txt") << "outside";
        made.destination = made.parent / "Version";
        made.package = made.parent / "package.zip";
        return made;
    }
};

// Every path below `root` with its kind and size (or a link's target); the folder `skip` is
// listed but not entered.
inline std::map<std::string, std::string> FolderTree(const std::filesystem::path& root,
                                                     const std::filesystem::path& skip = {}) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).generic_string();
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            tree[name] = "<skipped>";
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

// The plain entry's codes, and with `signedEntry` also the signed entry's own.
inline bool IsDocumentedUnpackCode(int code, bool signedEntry) {
    static const std::set<int> plain = {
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
    static const std::set<int> signedOnly = {
        FC_ERR_NO_KEY,       FC_ERR_NO_MANIFEST,       FC_ERR_BAD_SIGNATURE,
        FC_ERR_BAD_MANIFEST, FC_ERR_MANIFEST_MISMATCH, FC_ERR_HASH_MISMATCH,
    };
    return plain.count(code) == 1 || (signedEntry && signedOnly.count(code) == 1);
}

}  // namespace Fuzz
