// The local resource version from the built-in text and Update.ver, the version folder's
// removal, the version labels and the dotted-version comparison.

#include <filesystem>
#include <fstream>

#include "EngineLauncher/VersionText.h"
#include "tests/EngineLauncher/ReadyHarness.h"

namespace {

namespace fs = std::filesystem;

// Checks how the launcher settles its resource version when it starts, and what becomes of the
// version folder on the way. The tests put files and assets in place first and then call
// StartLauncher, because that start reads the version, judges the folder and fills the labels;
// anything written later would go unseen. Results are read back through GetResVersion, the two
// version labels, the files left on disk and the error list. CompareVersion is a free function and
// is checked on its own, without a launcher.
class ReadyVersionTest : public TestSupport::ReadyHarness {
protected:
    void SetUp() override { WriteResource("UIString.txt", "App=v{0}\n"); }
    fs::path VersionDir() const { return persistentDataPath / "Version"; }
    // The second file gives the folder content besides Update.ver, so a removal has to take a
    // folder that is not empty.
    void WriteUpdateVer(const std::string& text) const {
        WritePersistent("Version/Update.ver", text);
        WritePersistent("Version/eg1.bin", "game");
    }
};

struct LocalCase {
    const char* name;
    std::optional<std::string> builtIn;    // absent: no built-in text asset
    std::optional<std::string> updateVer;  // absent: no Update.ver
    int expected;
    // Read only when updateVer is set; in the rows without it the value has no effect.
    bool folderKept;
};

// WithParamInterface adds the table on top of the plain fixture, so the TEST_F tests of
// ReadyVersionTest run once and not once per row.
class ReadyLocalVersionTest : public ReadyVersionTest, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(ReadyLocalVersionTest, Table) {
    const LocalCase& c = GetParam();
    if (c.builtIn) {
        WriteResource("Version.txt", *c.builtIn);
    } else {
        // The absent asset is arranged in the layout, which has to be done before StartLauncher.
        layout.versionAsset.clear();
    }
    if (c.updateVer) WriteUpdateVer(*c.updateVer);
    StartLauncher();
    EXPECT_EQ(launcher().GetResVersion(), c.expected);
    if (c.updateVer) {
        EXPECT_EQ(fs::exists(VersionDir()), c.folderKept);
    }
    // The {0} of the App text receives the app version and the resource version joined by a dot:
    // with 1005 the label reads v1.2.3.1005.
    EXPECT_EQ(scene.lblApp->text(), "v1.2.3." + std::to_string(c.expected));
    EXPECT_EQ(scene.lblVersion->text(), scene.lblApp->text());
    EXPECT_TRUE(Errors().empty());
}

// Update.ver counts only if its first field equals the app version 1.2.3 exactly; then its number
// wins even when lower, so 1001 beats the built-in 1003. With "1.2.3,abc" the first field matches,
// so the folder stays and the version becomes 0. With "1005" there is no second field, so the
// folder goes and 1003 stands. In "ResVersion=1004=x" the value ends at the second equals sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadyLocalVersionTest,
    ::testing::Values(LocalCase{"NothingAtAll", std::nullopt, std::nullopt, 1000, false},
                      LocalCase{"BuiltInOnly", "Other=1\nResVersion=1003\n", std::nullopt, 1003, false},
                      LocalCase{"LaterBuiltInLineWins", "ResVersion=1003\r\nResVersion=1004=x\r\n",
                                std::nullopt, 1004, false},
                      LocalCase{"BlankBeforeEqualsDoesNotMatch", "ResVersion =1003\n", std::nullopt, 1000,
                                false},
                      LocalCase{"BuiltInWithBom", "\xEF\xBB\xBFResVersion=1003\n", std::nullopt, 1003, false},
                      LocalCase{"NonNumericBuiltIn", "ResVersion=abc\n", std::nullopt, 0, false},
                      LocalCase{"UpdateHigher", "ResVersion=1003", "1.2.3,1005", 1005, true},
                      LocalCase{"UpdateLowerStillTaken", "ResVersion=1003", "1.2.3,1001", 1001, true},
                      LocalCase{"ForeignAppVersion", "ResVersion=1003", "1.2.2,1005", 1003, false},
                      LocalCase{"OneField", "ResVersion=1003", "1005", 1003, false},
                      LocalCase{"LineEndsRemoved", "ResVersion=1003", "1.2.3,1005\r\n", 1005, true},
                      LocalCase{"ExtraFieldsIgnored", "ResVersion=1003", "1.2.3,1005,extra", 1005, true},
                      LocalCase{"NonNumericVersion", "ResVersion=1003", "1.2.3,abc", 0, true},
                      LocalCase{"UpdateVerWithBom", "ResVersion=1003",
                                "\xEF\xBB\xBF"
                                "1.2.3,1005",
                                1005, true},
                      LocalCase{"AppVersionComparedExactly", "ResVersion=1003", " 1.2.3,1005", 1003, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadyVersionTest, FolderWithoutUpdateVerIsLeftAlone) {
    WritePersistent("Version/eg1.bin", "game");
    StartLauncher();
    EXPECT_TRUE(fs::exists(VersionDir() / "eg1.bin"));
    EXPECT_EQ(launcher().GetResVersion(), 1000);
}

TEST_F(ReadyVersionTest, UnreadableUpdateVerCountsAsMalformed) {
    WriteResource("Version.txt", "ResVersion=1003");
    // A directory under the file's name exists but cannot be read as a file, which gives a read
    // failure without touching permissions.
    fs::create_directories(VersionDir() / "Update.ver");
    StartLauncher();
    EXPECT_FALSE(fs::exists(VersionDir()));
    EXPECT_EQ(launcher().GetResVersion(), 1003);
}

TEST_F(ReadyVersionTest, DeleteRemovesLinksWithoutFollowingThem) {
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    // 1.0.0 is not the app version, so the start itself drops the folder together with the link
    // inside it.
    WriteUpdateVer("1.0.0,1005");
    fs::create_directory_symlink(outside, VersionDir() / "link");
    StartLauncher();
    // symlink_status looks at the entry itself, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(VersionDir())));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(ReadyVersionTest, AVersionFolderThatIsALinkLosesTheLinkOnly) {
    const fs::path outside = root / "elsewhere";
    fs::create_directories(outside);
    // The version is read through the link and is foreign, so the start drops the folder; only the
    // link may go, not the directory it points to.
    std::ofstream(outside / "Update.ver") << "0.0.1,1";
    fs::create_directory_symlink(outside, VersionDir());
    StartLauncher();
    EXPECT_FALSE(fs::exists(fs::symlink_status(VersionDir())));
    EXPECT_TRUE(fs::exists(outside / "Update.ver"));
}

TEST_F(ReadyVersionTest, DeleteWithoutAFolderDoesNothing) {
    StartLauncher();
    launcher().DeleteNewVersionResDir();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ReadyVersionTest, LabelWithABrokenFormatShowsTheText) {
    WriteResource("UIString.txt", "App=v{0}{\n");
    StartLauncher();
    EXPECT_EQ(scene.lblApp->text(), "v{0}{");
    EXPECT_EQ(scene.lblVersion->text(), "v{0}{");
    // The unclosed brace breaks the format for both labels, and two errors are expected for them.
    EXPECT_EQ(Errors().size(), 2u);
}

TEST(CompareVersion, Table) {
    struct Case {
        const char* base;
        const char* target;
        int expected;
    };
    for (const Case& c :
         {Case{"1.2.3", "1.2.10", 1}, Case{"1.10", "1.9", -1}, Case{"1.2", "1.2.0", 0},
          Case{"2", "1.9.9", -1}, Case{"1.a", "1.0", 0}, Case{"", "", 0}, Case{"1..2", "1.0.2", 0},
          Case{"1.02", "1.2", 0}, Case{"1.2.3", "1.2.3", 0}, Case{"1.2", "1.2.1", 1}}) {
        SCOPED_TRACE(std::string(c.base) + " vs " + c.target);
        EXPECT_EQ(Launcher::CompareVersion(c.base, c.target), c.expected);
    }
}

}  // namespace
