// The update stage driven directly: the size prompt, the failure counter, the unpack results
// with the fixture library, the start-up after an interrupted update, the enter-game button and
// the repair.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineLauncher/VersionList.h"
#include "EngineLauncher/PackageDownload.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Caching.h"
#include "ThirdParty/Util/BasePlayerPrefs.h"
#include "tests/EngineLauncher/ReadyUpdateHarness.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Adds nothing to the harness: no unpack library and no key are chosen, so a test that reaches the
// unpack has to call UseLibrary and UseTestKey itself.
class ReadyUpdateTest : public TestSupport::ReadyUpdateHarness {};

TEST_F(ReadyUpdateTest, OffWifiTheSizePromptShowsTheSizeInMegabytesAndQuitLeaves) {
    // The connection type is set before the launcher starts. On mobile data the download needs the
    // player's consent, while on Wi-Fi the prompt would not appear.
    settings.internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    ApplySettings();
    StartParked();
    struct Case {
        int size;
        std::string text;
    };
    // Sizes are divided by 1048576 and never shown below 0.01. 5000 bytes are 0.0048 MB, which
    // would round to 0.00, so the floor shows; 10485760 bytes are exactly 10.00.
    const Case cases[] = {
        {5000, "Download 0.01 MB?"},
        {1, "Download 0.01 MB?"},
        {10485760, "Download 10.00 MB?"},
        {-1048576, "Download 0.01 MB?"},  // only 0 is refused; the floor holds for the rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Switched on in each round so that the check below proves the prompt itself hides the
        // loading display.
        scene.loading->SetActive(true);
        peer().OnNewVersionCheckUpdate(1005, "res_1005.zip", c.size);
        EXPECT_TRUE(scene.tip->activeSelf());
        EXPECT_EQ(scene.lblTip->text(), c.text);
        EXPECT_TRUE(Shown(scene.yes));
        EXPECT_TRUE(Shown(scene.no));
        EXPECT_EQ(Caption(scene.yes), "Yes");
        EXPECT_EQ(Caption(scene.no), "Quit");
        EXPECT_FALSE(scene.loading->activeSelf());
        launcher().HideTip();
    }
    // No download starts before the player agrees.
    EXPECT_EQ(Funnel(), Strings{});
    // A few frames give a request that was started by mistake the time to reach the server before
    // the hits are counted.
    RunFrames(3);
    EXPECT_EQ(server->Hits("/Res/android/1.2.3/1005/res_1005.zip"), 0);

    // The prompt is opened again because the loop closed its last one with HideTip, which presses
    // neither button.
    peer().OnNewVersionCheckUpdate(1005, "res_1005.zip", 5000);
    scene.no->OnClick();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
    EXPECT_EQ(Funnel(), Strings{});
}

TEST_F(ReadyUpdateTest, OffWifiYesStartsTheDownloadAndOnWifiItStartsAtOnce) {
    // Mobile data comes first because that round also starts the launcher; the Wi-Fi round goes on
    // with the same one.
    for (const bool wifi : {false, true}) {
        SCOPED_TRACE(wifi);
        settings.internetReachability = wifi ? Engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                             : Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
        ApplySettings();
        if (!wifi) StartParked();
        Analytics::AnalyticsClient::Instance().ClearCalls();
        // The server keeps counting over both rounds, so the request is checked as a difference
        // from this value.
        const int before = server->Hits("/Res/android/1.2.3/1005/res_1005.zip");
        peer().OnNewVersionCheckUpdate(1005, "res_1005.zip", 5000);
        if (!wifi) {
            EXPECT_EQ(scene.lblTip->text(), "Download 0.01 MB?");
            scene.yes->OnClick();
        }
        EXPECT_FALSE(scene.tip->activeSelf());
        // The same single event in both rounds: on mobile data it appears after "Yes", on Wi-Fi
        // directly from the call.
        EXPECT_EQ(Funnel(), Strings{"7"});
        // The package is missing on the server: the download fails into the update-failure tip.
        ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
        EXPECT_EQ(server->Hits("/Res/android/1.2.3/1005/res_1005.zip"), before + 1);
        EXPECT_EQ(scene.lblTip->text(), "Update failed");
        EXPECT_EQ(Funnel(), (Strings{"7", "6"}));
        launcher().HideTip();
    }
}

TEST_F(ReadyUpdateTest, ThePackageNameIsOneFileOfTheDownloadFolderAndOneSegmentOfItsURL) {
    struct Case {
        std::string name;
        bool plain;
        std::string url;
    };
    const Case cases[] = {
        {"res_1005.zip", true, "https://h/u/1005/res_1005.zip"},
        {"res 1005+.zip", true, "https://h/u/1005/res%201005%2B.zip"},
        {"a#b?c%d&e.zip", true, "https://h/u/1005/a%23b%3Fc%25d%26e.zip"},
        {"\xe6\x9b\xb4.zip", true, "https://h/u/1005/%E6%9B%B4.zip"},
        {"Aa0-._~", true, "https://h/u/1005/Aa0-._~"},
        {"..zip", true, "https://h/u/1005/..zip"},
        {"", false, "https://h/u/1005/"},
        {".", false, "https://h/u/1005/."},
        {"..", false, "https://h/u/1005/.."},
        {"../x.zip", false, "https://h/u/1005/..%2Fx.zip"},
        {"dir/x.zip", false, "https://h/u/1005/dir%2Fx.zip"},
        {"dir\\x.zip", false, "https://h/u/1005/dir%5Cx.zip"},
        {std::string("a\0b", 3), false, "https://h/u/1005/a%00b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Launcher::IsPlainFileName(c.name), c.plain);
        EXPECT_EQ(ready::PackageURL("https://h/u", 1005, c.name), c.url);
    }
}

TEST_F(ReadyUpdateTest, OnlyDecimalDigitsAnnounceALength) {
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"0", 0},
        {"3145728", 3145728},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x10", std::nullopt},
        {"12,13", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(PackageDownload::AnnouncedLength(text), expected) << text;
}

TEST_F(ReadyUpdateTest, APackageNameThatIsNoPlainFileNameIsAnUpdateFailureAndNothingIsRequested) {
    StartParked();
    // The size is valid, so the name alone causes the failure.
    peer().OnNewVersionCheckUpdate(1005, "../escape.zip", 5000);
    RunFrames(3);
    // The log holds the reason first and then the line common to every update failure.
    EXPECT_EQ(Errors(),
              (Strings{"RunDownloadUpdateRes: the package name is not a plain file name: ../escape.zip",
                       "EngineLauncherRes: Update Resource Fail"}));
    // Step "7" is there although nothing is requested: the name is checked after the download
    // stage has been announced. A size of zero, in contrast, fails before that step.
    EXPECT_EQ(Funnel(), (Strings{"7", "6"}));
    EXPECT_EQ(scene.lblTip->text(), "Update failed");
    // From the download folder, "../escape.zip" would lead to exactly this path.
    EXPECT_FALSE(fs::exists(persistentDataPath / "escape.zip"));
}

TEST_F(ReadyUpdateTest, ASizeOfZeroIsAnUpdateFailureWithItsLogLine) {
    StartParked();
    peer().OnNewVersionCheckUpdate(1005, "res_1005.zip", 0);
    EXPECT_EQ(Errors(), (Strings{"OnNewVersionCheckUpdate Fail By nResPackageSize Error",
                                 "EngineLauncherRes: Update Resource Fail"}));
    // No "7" before the "6": the size is checked before the download stage begins.
    EXPECT_EQ(Funnel(), Strings{"6"});
    EXPECT_EQ(scene.lblTip->text(), "Update failed");
    // A refused size counts towards the third failure like a failed download.
    EXPECT_EQ(peer().nResFailCount(), 1);
}

TEST_F(ReadyUpdateTest, EveryThirdUpdateFailureShowsTheTwoButtonsInsteadOfTheTip) {
    StartParked();
    struct Expected {
        bool tip;
        bool buttons;
        int count;
    };
    // Failures one and two show the tip and count 1 and 2. The third resets the count to 0 and
    // shows the buttons without a tip. The fourth starts again at 1 with a tip, and the buttons
    // are still there because nothing has hidden them.
    const Expected steps[] = {{true, false, 1}, {true, false, 2}, {false, true, 0}, {true, true, 1}};
    EXPECT_FALSE(Shown(scene.enterGame));
    EXPECT_FALSE(Shown(scene.fixClient));
    int round = 0;
    for (const Expected& e : steps) {
        SCOPED_TRACE(++round);
        // Set again each time, since every failure has to hide the loading display, whether it
        // shows the tip or the buttons.
        scene.loading->SetActive(true);
        peer().CheckUpdateResFail();
        EXPECT_EQ(scene.tip->activeSelf(), e.tip);
        if (e.tip) {
            EXPECT_EQ(scene.lblTip->text(), "Update failed");
            EXPECT_EQ(Caption(scene.yes), "Yes");
            EXPECT_EQ(Caption(scene.no), "Quit");
        }
        EXPECT_EQ(Shown(scene.enterGame), e.buttons);
        EXPECT_EQ(Shown(scene.fixClient), e.buttons);
        EXPECT_EQ(peer().nResFailCount(), e.count);
        EXPECT_FALSE(scene.loading->activeSelf());
        // Hides the tip only. If it stayed open, the third round could not tell whether the
        // failure had shown it.
        launcher().HideTip();
    }
    // The third failure reports the same step as the others, although the player sees something
    // different.
    EXPECT_EQ(Funnel(), (Strings{"6", "6", "6", "6"}));
    EXPECT_EQ(log.Count(Engine::LogType::Error, "EngineLauncherRes: Update Resource Fail"), 4);

    // The tip's quit button leaves the app.
    peer().CheckUpdateResFail();
    // This is the fifth failure, the second since the reset, so it shows the tip with its quit
    // button.
    scene.no->OnClick();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

// Packages for the fixture library: the first line is its result, the rest its Update.ver.
TEST_F(ReadyUpdateTest, TheUnpackResultDecidesBetweenTheSuccessRoadAndTheUnpackFailureTip) {
    StartParked();
    UseLibrary(LAUNCHER_TEST_FC_LIBRARY);
    UseTestKey();
    struct Case {
        const char* name;
        std::string package;
        std::string library;
        int resVersion;   // after the stage; 0: as before it
        std::string tip;  // empty: the success road
        Strings funnel;
        std::string updateVer;  // of the version folder afterwards; empty: the old folder, untouched
    };
    const std::string fixture = LAUNCHER_TEST_FC_LIBRARY;
    const std::string missing = (root / "missing" / "libfc.so").string();
    const Case cases[] = {
        {"success at the newest version",
         "1\n1.2.3,1005",
         fixture,
         1005,
         "",
         {"8", "10:1005", "11", "12"},
         "1.2.3,1005"},
        {"success beyond the newest version",
         "3\n1.2.3,1006",
         fixture,
         1006,
         "",
         {"8", "10:1006", "11", "12"},
         "1.2.3,1006"},
        {"success but an older version",
         "1\n1.2.3,1004",
         fixture,
         0,
         "Unpack failed (-10)",
         {"8", "9:-10"},
         ""},
        {"success for another app version",
         "1\n1.2.2,1005",
         fixture,
         0,
         "Unpack failed (-10)",
         {"8", "9:-10"},
         ""},
        // A failed package never costs the installed version folder or the version read from it.
        {"result 0", "0\n", fixture, 0, "Unpack failed (0)", {"8", "9:0"}, ""},
        {"a refusal", "-6\n", fixture, 0, "Unpack failed (-6)", {"8", "9:-6"}, ""},
        {"library missing", "1\n1.2.3,1005", missing, 0, "Unpack failed (-99)", {"8", "9:-99"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeUnpackLibrary::ResetForTests();
        UseLibrary(c.library);
        fs::remove_all(VersionDir());
        WriteOldVersionFolder();
        const auto oldTree = Tree(VersionDir());
        WriteFile(PackagePath("pkg.zip"), c.package);
        Analytics::AnalyticsClient::Instance().ClearCalls();
        log.Clear();
        const int resVersionBefore = launcher().GetResVersion();

        launcher().RunCompressPackage(1005, PackagePath("pkg.zip"));
        // The message is drawn for one frame before the unpack blocks.
        EXPECT_EQ(scene.lblLoadingTip->text(), "Unpacking");
        EXPECT_TRUE(fs::exists(PackagePath("pkg.zip")));
        ASSERT_TRUE(StepUntilUnpackEnds());
        EXPECT_EQ(scene.lblLoadingTip->text(), "");
        EXPECT_EQ(Funnel(), c.funnel);
        EXPECT_EQ(launcher().GetResVersion(), c.resVersion == 0 ? resVersionBefore : c.resVersion);
        EXPECT_FALSE(fs::exists(UpdateDir()));
        EXPECT_FALSE(fs::exists(StagingDir()));
        EXPECT_EQ(peer().nResFailCount(), 0) << "unpack failures are not counted";
        if (c.updateVer.empty()) {
            EXPECT_EQ(Tree(VersionDir()), oldTree);
        } else {
            EXPECT_EQ(ReadFile(VersionDir() / "Update.ver"), c.updateVer);
        }
        if (c.tip.empty()) {
            EXPECT_FALSE(scene.tip->activeSelf());
            // The new folder is the old one plus the package, with the package's manifest kept.
            auto expected = oldTree;
            expected["Update.ver"] = c.updateVer;
            expected["_manifests/1.json"] = "{\"resourceVersion\":1,\"files\":[]}";
            expected["_manifests/1.sig"] = "sig";
            EXPECT_EQ(Tree(VersionDir()), expected);
            EXPECT_EQ(StageErrors(), Strings{});
        } else {
            EXPECT_TRUE(scene.tip->activeSelf());
            EXPECT_EQ(scene.lblTip->text(), c.tip);
            EXPECT_EQ(Caption(scene.yes), "Yes");
            EXPECT_EQ(Caption(scene.no), "Quit");
            const std::string code = c.tip.substr(c.tip.find('(') + 1, c.tip.size() - c.tip.find('(') - 2);
            EXPECT_EQ(Errors().back(), "EngineLauncherRes: Compress Resource Fail By Code " + code);
        }
        launcher().HideTip();
        RunFrames(2);
    }
}

TEST_F(ReadyUpdateTest, LinksInTheVersionFolderAreNeitherFollowedNorCopiedIntoTheNewOne) {
    StartParked();
    UseLibrary(LAUNCHER_TEST_FC_LIBRARY);
    UseTestKey();
    WriteOldVersionFolder();
    WriteFile(root / "outside" / "keep.txt", "outside");
    fs::create_directory_symlink(root / "outside", VersionDir() / "Data" / "outside");
    fs::create_symlink(root / "outside" / "keep.txt", VersionDir() / "keep.txt");
    const auto outsideTree = Tree(root / "outside");
    WriteFile(PackagePath("pkg.zip"), "1\n1.2.3,1005");
    launcher().RunCompressPackage(1005, PackagePath("pkg.zip"));
    ASSERT_TRUE(StepUntilUnpackEnds());
    EXPECT_EQ(Funnel(), (Strings{"8", "10:1005", "11", "12"}));
    const auto tree = Tree(VersionDir());
    EXPECT_EQ(tree.count("Data/outside"), 0u);
    EXPECT_EQ(tree.count("keep.txt"), 0u);
    EXPECT_EQ(tree.at("Data/old.txt"), "from 1004");
    EXPECT_EQ(tree.at("Update.ver"), "1.2.3,1005");
    EXPECT_EQ(Tree(root / "outside"), outsideTree);
    EXPECT_FALSE(fs::exists(StagingDir()));
}

TEST_F(ReadyUpdateTest, ALibraryThatCannotBeCalledLogsWhy) {
    StartParked();
    UseTestKey();
    struct Case {
        std::string library;
        std::string error;
    };
    const Case cases[] = {
        {(root / "missing" / "libfc.so").string(), "OnUnCompressPackage :TOOLUnCompress: cannot load " +
                                                       (root / "missing" / "libfc.so").string() + ": "},
        {"libm.so.6", "OnUnCompressPackage :TOOLUnCompress: libm.so.6 has no entry TOOLUnCompressSigned: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        NativeUnpackLibrary::ResetForTests();
        UseLibrary(c.library);
        WriteFile(PackagePath("pkg.zip"), "1\n1.2.3,1005");
        Analytics::AnalyticsClient::Instance().ClearCalls();
        log.Clear();
        launcher().RunCompressPackage(1005, PackagePath("pkg.zip"));
        ASSERT_TRUE(StepUntilUnpackEnds());
        const Strings errors = Errors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        EXPECT_EQ(errors[1], "EngineLauncherRes: Compress Resource Fail By Code -99");
        EXPECT_EQ(scene.lblTip->text(), "Unpack failed (-99)");
        launcher().HideTip();
    }
}

TEST_F(ReadyUpdateTest, TheLaunchersOwnFileWorkFailingIsAWriteFailureNamingTheStep) {
    StartParked();
    UseLibrary(LAUNCHER_TEST_FC_LIBRARY);
    UseTestKey();
    // A file where the kept manifests' folder belongs: the package unpacks, but its manifest
    // cannot be kept, so the folder is not swapped in and the installed one stays.
    WriteFile(VersionDir() / "Update.ver", "1.2.3,1004");
    WriteFile(VersionDir() / "_manifests", "not a folder");
    WriteFile(PackagePath("pkg.zip"), "1\n1.2.3,1005");
    launcher().RunCompressPackage(1005, PackagePath("pkg.zip"));
    ASSERT_TRUE(StepUntilUnpackEnds());
    EXPECT_EQ(scene.lblTip->text(), "Unpack failed (-18)");
    EXPECT_EQ(Funnel(), (Strings{"8", "9:-18"}));
    const Strings errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("OnUnCompressPackage: cannot keep the package manifest: cannot create ", 0), 0u)
        << errors[0];
    EXPECT_EQ(errors[1], "EngineLauncherRes: Compress Resource Fail By Code -18");
    EXPECT_EQ(ReadFile(VersionDir() / "Update.ver"), "1.2.3,1004");
    EXPECT_EQ(ReadFile(VersionDir() / "_manifests"), "not a folder");
    EXPECT_EQ(launcher().GetResVersion(), 1003);
    EXPECT_FALSE(fs::exists(StagingDir()));
}

TEST_F(ReadyUpdateTest, AfterAnInterruptedUpdateTheNextStartHasTheOldOrTheNewFolderNeverAMix) {
    // One moment at which an update may have been cut off, given as the contents of the two
    // folders, with the version and folder expected after the next start. An empty Update.ver text
    // means that the file is not written.
    struct Case {
        const char* name;
        bool version;  // "Version" holds a folder
        std::string versionUpdateVer;
        bool staging;  // "Version.staging" holds a folder
        std::string stagingUpdateVer;
        int resVersion;
        std::string updateVer;  // of the version folder after the start; empty: none
    };
    // The version folder decides and staging is thrown away, even when it is complete: 1005
    // waiting beside 1004 starts as 1004. After the exchange the same rule keeps 1005 and removes
    // the old 1004 in staging. With staging alone there is no installed version, and the built-in
    // 1003 is used.
    const Case cases[] = {
        {"staging half-written beside the old folder", true, "1.2.3,1004", true, "", 1004, "1.2.3,1004"},
        {"staging complete but not swapped", true, "1.2.3,1004", true, "1.2.3,1005", 1004, "1.2.3,1004"},
        {"exchanged, the old folder not yet removed", true, "1.2.3,1005", true, "1.2.3,1004", 1005,
         "1.2.3,1005"},
        {"first update staged, not yet renamed", false, "", true, "1.2.3,1005", 1003, ""},
        {"nothing left over", true, "1.2.3,1004", false, "", 1004, "1.2.3,1004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are cleared because the start before this one left its result on disk.
        fs::remove_all(VersionDir());
        fs::remove_all(StagingDir());
        if (c.version) {
            // This text differs from the one in staging, so the check after the start shows which
            // folder the content came from.
            WriteFile(VersionDir() / "Data" / "a.txt", "version");
            if (!c.versionUpdateVer.empty()) WriteFile(VersionDir() / "Update.ver", c.versionUpdateVer);
        }
        if (c.staging) {
            WriteFile(StagingDir() / "Data" / "a.txt.tmp", "half");
            if (!c.stagingUpdateVer.empty()) WriteFile(StagingDir() / "Update.ver", c.stagingUpdateVer);
        }
        StartLauncher();
        EXPECT_FALSE(fs::exists(StagingDir()));
        EXPECT_EQ(launcher().GetResVersion(), c.resVersion);
        if (c.updateVer.empty()) {
            EXPECT_FALSE(fs::exists(VersionDir()));
        } else {
            EXPECT_EQ(ReadFile(VersionDir() / "Update.ver"), c.updateVer);
            // Checked along with Update.ver: a mix could have the right version file and the other
            // folder's data.
            EXPECT_EQ(ReadFile(VersionDir() / "Data" / "a.txt"), "version");
        }
        // Lets this start run to its retry tip and the network go quiet before the scene is
        // destroyed, so that no answer arrives for a launcher that is gone.
        ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        Engine::Object::Destroy(scene.root.get());
        // Frames for the destruction to take effect before the next round starts another launcher.
        RunFrames(2);
    }
}

TEST_F(ReadyUpdateTest, TheEnterGameButtonRunsTheConfigurationAgainAndTheRepairButtonStays) {
    StartParked();
    // The start has already fetched the configuration, so a new request shows only as an increase.
    const int before = server->Hits(kConfPath);
    // Three failures are needed, because the buttons appear on the third.
    for (int i = 0; i < 3; ++i) {
        peer().CheckUpdateResFail();
        launcher().HideTip();
    }
    ASSERT_TRUE(Shown(scene.enterGame));
    ASSERT_TRUE(Shown(scene.fixClient));
    scene.enterGame->OnClick();
    // Entering the game hides its own button only. The repair button stays, so the player can
    // still use it if the configuration fails again.
    EXPECT_FALSE(Shown(scene.enterGame));
    EXPECT_TRUE(Shown(scene.fixClient));
    ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    // Greater, not exactly one more: the configuration fetch may ask more than once before it
    // gives up.
    EXPECT_GT(server->Hits(kConfPath), before);
    EXPECT_EQ(scene.lblTip->text(), "No configuration");
}

TEST_F(ReadyUpdateTest, TheRepairWipesPreferencesVersionAndDownloadFoldersThenQuitsAfterATenthOfASecond) {
    StartParked();
    // One account entry and one ordinary setting, to show that the repair clears the preferences
    // as a whole and not just the login.
    ThirdParty::PlayerPrefs::SetString("mossbrewaccountid", "enciphered");
    ThirdParty::PlayerPrefs::SetString("game.setting", "on");
    ThirdParty::PlayerPrefs::Save();
    WriteOldVersionFolder();
    WriteFile(UpdateDir() / "res_1005.zip", "partial");
    // A leftover staging folder, as an interrupted update would leave it, has to go as well.
    WriteFile(StagingDir() / "Update.ver", "1.2.3,1005");

    // "No" changes nothing.
    launcher().OnFixClient();
    EXPECT_EQ(scene.lblTip->text(), "Repair the client?");
    EXPECT_EQ(Caption(scene.yes), "Yes");
    EXPECT_EQ(Caption(scene.no), "No");
    scene.no->OnClick();
    EXPECT_FALSE(scene.tip->activeSelf());
    // The repair works over several frames, so "No" is checked only after enough of them for a
    // wrongly started one to show.
    RunFrames(3);
    EXPECT_TRUE(ThirdParty::PlayerPrefs::HasKey("mossbrewaccountid"));
    EXPECT_TRUE(fs::exists(VersionDir()));

    launcher().OnFixClient();
    // The counter may already stand above zero, so the test looks for an increase of one.
    const int clears = Engine::Caching::clearCacheCount();
    scene.yes->OnClick();
    // The preferences are gone as soon as the button is pressed; the rest is spread over the next
    // frames.
    EXPECT_FALSE(ThirdParty::PlayerPrefs::HasKey("mossbrewaccountid"));
    EXPECT_FALSE(ThirdParty::PlayerPrefs::HasKey("game.setting"));
    EXPECT_EQ(Engine::Caching::clearCacheCount(), clears);
    // The first frame clears the cache and leaves the folders, and the second deletes them. The
    // checks between the steps pin that order.
    Step();
    EXPECT_EQ(Engine::Caching::clearCacheCount(), clears + 1);
    EXPECT_TRUE(fs::exists(VersionDir()));
    Step();
    EXPECT_FALSE(fs::exists(VersionDir()));
    EXPECT_FALSE(fs::exists(UpdateDir()));
    EXPECT_FALSE(fs::exists(StagingDir()));
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    // 0.09 seconds stay just short of the tenth, and the further 0.02 bring the total to 0.11,
    // just past it. The quit must fall between these two points.
    RunFor(0.09, 0.01);
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    RunFor(0.02, 0.01);
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

}  // namespace
