#pragma once

// Checks a source tree against the layer table of its README.md (see LayerTable.h): every
// `#include "..."` of every source and header, and every link edge its CMake files declare
// (the DEPS and SUPPORT of launcher_library and launcher_test, and target_link_libraries).
//
// An include names our code when its text starts with a folder of the table, or when it resolves
// to an existing file beside the including one; other includes (libraries) are not ours and are
// not checked. A target belongs to the folder of the CMakeLists.txt that defines it; a target
// defined in a folder that only groups table folders (ThirdParty/) stands for all of them and may
// link only targets inside the group. Link names that are no target of the tree (fmt::fmt,
// ${CMAKE_DL_LIBS}) are libraries and are not checked.
//
// Skipped while walking: hidden folders, build trees (a folder holding CMakeCache.txt) and nested
// trees with a layer table of their own (the checker's fixtures).
//
// Each problem is one line, sorted by file and line:
//   ThirdParty/Util/X.cpp:5: ThirdParty/Util may not include ThirdParty/Wrapper/Y.h
//   ThirdParty/Util/CMakeLists.txt:3: ThirdParty/Util may not link thirdparty_wrapper (ThirdParty/Wrapper)
//
//   Layers::LayerChecker checker(root);
//   for (const std::string& problem : checker.Run()) std::cout << problem << '\n';

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Layers {

class LayerChecker {
public:
    explicit LayerChecker(std::filesystem::path root) : root_(std::move(root)) {}

    std::vector<std::string> Run();

    size_t IncludesChecked() const { return includesChecked_; }
    size_t LinksChecked() const { return linksChecked_; }

private:
    std::filesystem::path root_;
    size_t includesChecked_ = 0;
    size_t linksChecked_ = 0;
};

}  // namespace Layers
