#pragma once

// What a folder holds, for tests that check what a step wrote and what it left alone: every path
// below the root with a file's bytes, a link's target ("<link T>") or "<folder>". Links are
// listed, never followed; an absent root gives an empty tree.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace TestSupport {

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `skip`, when given, is a folder below the root that is left out with everything in it.
inline std::map<std::string, std::string> FolderTree(const std::filesystem::path& root,
                                                     const std::filesystem::path& skip = {}) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(root, ec))) return tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (!skip.empty() && it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = it->path().lexically_relative(root).generic_string();
        if (it->is_symlink()) {
            tree[name] = "<link " + fs::read_symlink(it->path()).string() + ">";
        } else if (it->is_directory()) {
            tree[name] = "<folder>";
        } else {
            tree[name] = ReadWholeFile(it->path());
        }
    }
    return tree;
}

}  // namespace TestSupport
