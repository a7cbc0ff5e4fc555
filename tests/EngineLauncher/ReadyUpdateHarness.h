#pragma once

// The launcher harness for the update stage: a loopback HTTPS server the launcher's URLs point
// at, UI strings for every text of the stage, a built-in resource version of 1003 and a launcher
// parked at its configuration retry tip (platform 600 with no configuration route), so nothing
// else of the flow runs while a test drives the stage. Helpers read the funnel's step events and
// the folders on disk.
//
//   StartParked();
//   UseLibrary(LAUNCHER_TEST_UNPACK_LIBRARY);
//   launcher().RunCompressPackage(1005, PackagePath("pkg.zip"));

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/NativeUnpackLibrary.h"
#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/Net/NetSettings.h"
#include "tests/EngineLauncher/ReadyHarness.h"
#include "tests/support/FolderTree.h"
#include "tests/EngineLauncher/ReadyUpdatePeer.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"
#include "tools/Ed25519Signer.h"

namespace TestSupport {

class ReadyUpdateHarness : public ReadyHarness {
protected:
    using fs_path = std::filesystem::path;
    using Strings = std::vector<std::string>;
    static constexpr char kConfPath[] = "/clientCfg/600";

    ReadyUpdateHarness() {
        certificates = TestCertificates::Create(root / "certs");
        server = std::make_unique<TestHttpsServer>(certificates);
        UseServer(*server, certificates);
        WriteResource("UIString.txt",
                      "Yes_3=Yes\nQuit_3=Quit\nNo_3=No\nLoadConfFail_3=No configuration\n"
                      "UpdateResSizeTip_3=Download {0:F2} MB?\nUpdateResDownSync_3=Downloading {0:F0}%\n"
                      "UpdateResCompress_3=Unpacking\nUpdateResCompressFail_3=Unpack failed ({0})\n"
                      "UpdateResFail_3=Update failed\nFixClient_3=Repair the client?\n");
        WriteResource("Version.txt", "ResVersion=1003\n");
        utilInterface->SetPlatform(ready::PLATFORM_CODE_DOUYIN);
    }
    void TearDown() override {
        ReadyHarness::TearDown();
        server.reset();
    }

    // Starts the launcher and waits until its configuration fetch failed into the retry tip.
    void StartParked() {
        StartLauncher();
        ASSERT_TRUE(StepUntil([&] { return scene.tip->activeSelf(); }));
        ASSERT_EQ(scene.lblTip->text(), "No configuration");
        ASSERT_TRUE(RunUntilNetworkIdle());
        launcher().HideTip();
        Analytics::AnalyticsClient::Instance().ClearCalls();
        log.Clear();
    }

    ReadyUpdatePeer peer() { return ReadyUpdatePeer(launcher()); }

    // The funnel's step events since the last ClearCalls: the step id, with ":" and the fail
    // code when the event carries one.

    // The error lines of this stage (the download, the unpack and the failure handling), without
    // those of the game load that the success road starts.
    Strings StageErrors() const {
        Strings stage;
        for (const std::string& line : Errors()) {
            for (const char* prefix :
                 {"OnDownload", "OnUnCompress", "OnNewVersion", "RunDownload", "EngineLauncherRes",
                  "CreateNewVersion", "RemoveNewVersion", "RemoveVersion", "DeleteNewVersion"}) {
                if (line.rfind(prefix, 0) == 0) {
                    stage.push_back(line);
                    break;
                }
            }
        }
        return stage;
    }

    fs_path VersionDir() const { return persistentDataPath / "Version"; }
    fs_path UpdateDir() const { return persistentDataPath / "Update"; }
    fs_path StagingDir() const { return persistentDataPath / "Version.staging"; }
    std::string PackagePath(const std::string& name) const { return (UpdateDir() / name).string(); }

    static std::string ReadFile(const fs_path& file) { return ReadWholeFile(file); }
    static void WriteFile(const fs_path& file, const std::string& data) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
    }
    static std::map<std::string, std::string> Tree(const fs_path& folder) { return FolderTree(folder); }

    // A version folder as an earlier update left it, for resource version 1004.
    void WriteOldVersionFolder() {
        WriteFile(VersionDir() / "Update.ver", "1.2.3,1004");
        WriteFile(VersionDir() / "Data" / "old.txt", "from 1004");
        WriteFile(VersionDir() / "_manifests" / "1004.json", "{\"resourceVersion\":1004,\"files\":[]}");
        WriteFile(VersionDir() / "_manifests" / "1004.sig", "sig");
    }

    void UseLibrary(const std::string& path) { NativeUnpackLibrary::SetLibraryPath(path); }
    // A key pair made for the test; the launcher is given its public half.
    void UseTestKey() { UsePackageKey(key.PublicKeyBase64()); }
    // The launcher's package key from its base64 text (none for a text that is not one).
    static void UsePackageKey(const std::string& base64) {
        LauncherSettings settings = LauncherSettings::Current();
        settings.packageKey = LauncherSettings::DecodePackageKey(base64);
        LauncherSettings::Install(settings);
    }

    // Steps until the unpack stage has ended in a tip or in the success road's events.
    // Whether the unpack has ended: the success road's last event or the unpack failure's.
    static bool UnpackEnded() {
        for (const auto& step : Funnel()) {
            if (step == "12" || step.rfind("9:", 0) == 0) return true;
        }
        return false;
    }
    bool StepUntilUnpackEnds() { return RunUntil([] { return UnpackEnded(); }, 20); }

    TestCertificates certificates;
    std::unique_ptr<TestHttpsServer> server;
    Tools::Ed25519Signer key = Tools::Ed25519Signer::Generate();
};

}  // namespace TestSupport
