// The durable replace's renames. (Its flushes only show at a power cut: the fault suite's
// power-cut trials rebuild what a cut leaves and check it.)

#include "EngineLauncher/VersionFolderSwap.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/FolderTree.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path) { return TestSupport::ReadWholeFile(path); }

// A fresh folder of the test's own, removed afterwards.
class Root {
public:
    Root() {
        std::string pattern = (fs::temp_directory_path() / "swap-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~Root() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(VersionFolderSwapTest, TheStagedFolderTakesTheVersionFoldersPlaceWithOrWithoutAnOldOne) {
    for (const bool old : {true, false}) {
        SCOPED_TRACE(old ? "over an old folder" : "first install");
        Root root;
        const fs::path version = root.path() / "Version";
        const fs::path staging = root.path() / "Version.staging";
        if (old) Write(version / "Update.ver", "old");
        Write(staging / "Update.ver", "new");
        std::string problem;
        ASSERT_TRUE(VersionFolderSwap::Exchange(staging, version, &problem)) << problem;
        EXPECT_EQ(Read(version / "Update.ver"), "new");
        // The old tree waits under the staging name for its removal.
        EXPECT_EQ(fs::exists(staging), old);
        if (old) {
            EXPECT_EQ(Read(staging / "Update.ver"), "old");
        }
    }
}

TEST(VersionFolderSwapTest, AFailureBeforeTheRenameLeavesTheVersionFolderAndSaysWhy) {
    Root root;
    const fs::path version = root.path() / "Version";
    Write(version / "Update.ver", "old");
    std::string problem;
    EXPECT_FALSE(VersionFolderSwap::Exchange(root.path() / "missing", version, &problem));
    EXPECT_EQ(problem.rfind("cannot open " + (root.path() / "missing").string() + ": ", 0), 0u) << problem;
    EXPECT_EQ(Read(version / "Update.ver"), "old");
}

TEST(VersionFolderSwapTest, MovingAsideFreesTheNameInOneRename) {
    Root root;
    const fs::path version = root.path() / "Version";
    const fs::path aside = root.path() / "Version.staging";
    Write(version / "a" / "b.bin", "b");
    std::string problem;
    ASSERT_TRUE(VersionFolderSwap::MoveAside(version, aside, &problem)) << problem;
    EXPECT_FALSE(fs::exists(version));
    EXPECT_EQ(Read(aside / "a" / "b.bin"), "b");
    // A name that is taken is not replaced.
    Write(version / "c.bin", "c");
    Write(aside / "d.bin", "d");
    EXPECT_FALSE(VersionFolderSwap::MoveAside(version, aside, &problem));
    EXPECT_EQ(Read(version / "c.bin"), "c");
}

}  // namespace
