#pragma once

// A path below a root of packed files, checked and put in one spelling before anything is looked
// up. The same rule serves the folder root and the zip root, so a name that one refuses the
// other refuses too.
//
//   RelativePath::Normalize("android/clr/eg1.bin")  // "android/clr/eg1.bin"
//   RelativePath::Normalize("./a//b")               // "a/b"
//   RelativePath::Normalize("../etc/passwd")        // nullopt
//
// Refused: an empty path or one with no name left, an absolute path, any ".." component, a
// backslash, a control character (NUL included), and a drive letter ("C:") as the first
// component. Empty and "." components are dropped.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StreamingAssets {

class RelativePath {
public:
    RelativePath() = delete;

    // The components of an acceptable path, in order; nullopt when the path is refused.
    static std::optional<std::vector<std::string>> Split(std::string_view path);
    // The accepted path joined with "/"; nullopt when the path is refused.
    static std::optional<std::string> Normalize(std::string_view path);
};

}  // namespace StreamingAssets
