#include "Platform/Engine/WholeFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Engine::WholeFile;

TEST(WholeFileTest, OnlyARegularFileWithinTheLimitIsRead) {
    std::string pattern = (fs::temp_directory_path() / "wholefile-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    std::ofstream(root / "file", std::ios::binary) << std::string("a\0b", 3);
    std::ofstream(root / "empty", std::ios::binary);
    fs::create_symlink(root / "file", root / "link");
    fs::create_directory(root / "folder");
    ::mkfifo((root / "pipe").c_str(), 0600);

    struct Case {
        const char* name;
        uint64_t limit;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"file", 3, std::string("a\0b", 3)},
        {"file", 2, std::nullopt},
        {"empty", 0, std::string()},
        {"link", 100, std::nullopt},
        {"folder", 100, std::nullopt},
        {"pipe", 100, std::nullopt},
        {"missing", 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
        EXPECT_EQ(WholeFile::Read(root / c.name, c.limit), c.expected);
    }
    fs::remove_all(root);
}

}  // namespace
