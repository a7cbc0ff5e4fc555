// The one rule for paths below a root of packed files.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "Platform/StreamingAssets/RelativePath.h"

namespace {

using StreamingAssets::RelativePath;

// `normalized` holds the expected result, and `std::nullopt` marks an input that must be refused,
// so accepted and refused paths share one test body.
struct PathCase {
    std::string input;
    std::optional<std::string> normalized;
    // gtest finds this friend by argument-dependent lookup when it prints a parameter. Control
    // bytes are written in hex, so a newline shows as \xa instead of splitting the output line.
    friend void PrintTo(const PathCase& c, std::ostream* os) {
        *os << '"';
        for (const char ch : c.input) {
            // The cast matters where char is signed: 0xE7 would otherwise be negative, count as
            // below 0x20 and have its UTF-8 text escaped.
            if (static_cast<unsigned char>(ch) < 0x20) {
                *os << "\\x" << std::hex << static_cast<int>(static_cast<unsigned char>(ch)) << std::dec;
            } else {
                *os << ch;
            }
        }
        *os << '"';
    }
};

class RelativePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(RelativePathTest, NormalizesOrRefuses) {
    EXPECT_EQ(RelativePath::Normalize(GetParam().input), GetParam().normalized);
    EXPECT_EQ(RelativePath::Split(GetParam().input).has_value(), GetParam().normalized.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, RelativePathTest,
    testing::Values(PathCase{"eg1.bin", "eg1.bin"}, PathCase{"android/clr/eg1.bin", "android/clr/eg1.bin"},
                    PathCase{"./android//clr/./eg1.bin", "android/clr/eg1.bin"},
                    PathCase{"android/clr/", "android/clr"}, PathCase{"...", "..."},
                    PathCase{"a..b/..c", "a..b/..c"}, PathCase{"dir/C:", "dir/C:"},
                    PathCase{"\xE7\x89\x88\xE6\x9C\xAC.txt", "\xE7\x89\x88\xE6\x9C\xAC.txt"}));

// The explicit length of 11 keeps the NUL and the text behind it in the string; built from the
// literal alone it would end at "a.txt". Note that "a/.." is refused although it does not climb
// above the root.
INSTANTIATE_TEST_SUITE_P(
    Refused, RelativePathTest,
    testing::Values(PathCase{"", std::nullopt}, PathCase{".", std::nullopt}, PathCase{"./", std::nullopt},
                    PathCase{"//", std::nullopt}, PathCase{"/etc/passwd", std::nullopt},
                    PathCase{"..", std::nullopt}, PathCase{"../outside.txt", std::nullopt},
                    PathCase{"a/../../outside.txt", std::nullopt}, PathCase{"a/..", std::nullopt},
                    PathCase{"a\\..\\outside.txt", std::nullopt}, PathCase{"a\\b", std::nullopt},
                    PathCase{"C:/Windows/win.ini", std::nullopt}, PathCase{"c:", std::nullopt},
                    PathCase{std::string("a.txt\0/../x", 11), std::nullopt}, PathCase{"a\nb", std::nullopt},
                    PathCase{"a\x7f", std::nullopt}));

}  // namespace
