// Dropping the version folder: the folder leaves its name in one rename before its files go, so
// a drop cut short leaves the whole folder or a staging folder the next start removes, never a
// part of a version under the version folder's name. (The fault suite cuts the drop at each of
// its file calls; these tests hold the steps a process that is not cut goes through.)

#include <filesystem>

#include "tests/EngineLauncher/ReadyHarness.h"

namespace {

namespace fs = std::filesystem;

class ReadyVersionDropTest : public TestSupport::ReadyHarness {
protected:
    void SetUp() override { WriteResource("UIString.txt", "App=v{0}\n"); }
    fs::path Persistent(const std::string& name) const { return persistentDataPath / name; }
};

TEST_F(ReadyVersionDropTest, TheDropLeavesNeitherTheFolderNorAStagingFolder) {
    WritePersistent("Version/Update.ver", "1.2.3,1005");
    WritePersistent("Version/android/res/art.bin", "art");
    StartLauncher();
    ASSERT_EQ(launcher().GetResVersion(), 1005);
    // Whatever stands under the staging name gives way to the dropped folder first.
    WritePersistent("Version.staging/android/res/stale.bin", "stale");

    launcher().DeleteNewVersionResDir();

    EXPECT_FALSE(fs::exists(fs::symlink_status(Persistent("Version"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Persistent("Version.staging"))));
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(ReadyVersionDropTest, AFolderMovedAsideByADropCutShortIsGoneAfterTheNextStart) {
    // What a drop killed after its rename leaves: the old folder under the staging name only.
    WritePersistent("Version.staging/Update.ver", "1.2.3,1005");
    WritePersistent("Version.staging/android/res/art.bin", "art");

    StartLauncher();

    EXPECT_FALSE(fs::exists(fs::symlink_status(Persistent("Version.staging"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Persistent("Version"))));
    EXPECT_EQ(launcher().GetResVersion(), 1000);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
