#pragma once

// The launcher on platform 700 (channel "huawei") with its configuration and its content served
// from the loopback HTTPS server: the configuration at "/clientCfg/700huawei", the resource files
// below "/Res/android/<app version>/". A test serves the documents it needs, starts the launcher
// and steps until the road reaches what it looks at.
//
//   ServeConf(R"("LimitAppVersion":"1.2.4")");
//   StartToGates();
//   EXPECT_EQ(scene.lblTip->text(), "Update the app");

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/Engine/Application.h"
#include "Platform/Net/NetSettings.h"
#include "tests/EngineLauncher/ReadyHarness.h"
#include "tests/EngineLauncher/ReadyWindowsPeer.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace TestSupport {

class ReadyGatesRoadHarness : public ReadyHarness {
protected:
    static constexpr char kConfPath[] = "/clientCfg/700huawei";
    // The UI strings every road test shows.
    static constexpr char kStrings[] =
        "Yes_3=Yes\nQuit_3=Quit\nNoUpdate_3=Later\nBigVersionUpdate_3=Update the app\n"
        "BigVersionUpdateCommon_3=Please update from the store\nLoadResFail_3=Could not load\n"
        "UpdateResFail_3=Update failed\nUpdateResSizeTip_3=Download {0:F2} MB?\n";

    ReadyGatesRoadHarness() {
        certificates = TestCertificates::Create(root / "certs");
        server = std::make_unique<TestHttpsServer>(certificates);
        UseServer(*server, certificates);
        WriteResource("UIString.txt", kStrings);
        WriteResource("Version.txt", "ResVersion=1003\n");
        utilInterface->SetPlatform(ready::PLATFORM_CODE_VELKIN);
        sdkWrapper->SetDistro("huawei");
        Analytics::AnalyticsClient::Instance().ClearCalls();
    }
    void TearDown() override {
        ReadyHarness::TearDown();
        server.reset();
    }

    // Serves a configuration document of code 0 with these "cfg" members.
    void ServeConf(const std::string& cfgMembers) {
        server->SetRoute(kConfPath,
                         TestRoute::Answer(200, R"({"code":0,"ip":"10.1.2.3","cfg":{)" + cfgMembers + "}}"));
    }
    // The path of a file in the resource folder of the app version.
    std::string ResPath(const std::string& file) const {
        return "/Res/android/" + settings.version + "/" + file;
    }
    void ServeRes(const std::string& file, TestRoute route) {
        server->SetRoute(ResPath(file), std::move(route));
    }

    // How often the flow went on to the version gates: each time says so in the log.
    int GateSteps() const { return log.Count(Engine::LogType::Log, "StartStepByUpdateRes"); }
    // Starts the launcher and steps until the window check reached the gates.
    void StartToGates() {
        StartLauncher();
        ASSERT_TRUE(StepUntil([&] { return GateSteps() > 0; }));
    }
    // Steps until the tip window shows.
    void StepUntilTip() {
        ASSERT_TRUE(StepUntil([&] { return scene.tip->activeSelf(); }));
    }

    // The funnel's events so far, as their step numbers.
    static std::vector<std::string> FunnelSteps() {
        std::vector<std::string> steps;
        for (const auto& call : Analytics::AnalyticsClient::Instance().Calls()) {
            if (call.operation == "Track") steps.push_back(call.arguments["properties"]["client_event_id"]);
        }
        return steps;
    }
    // The request targets below the resource folder, path and query.
    std::vector<std::string> ResTargets() const {
        std::vector<std::string> targets;
        for (const std::string& target : server->Targets()) {
            if (target.rfind("/Res/", 0) == 0) targets.push_back(target);
        }
        return targets;
    }

    TestCertificates certificates;
    std::unique_ptr<TestHttpsServer> server;
};

}  // namespace TestSupport
