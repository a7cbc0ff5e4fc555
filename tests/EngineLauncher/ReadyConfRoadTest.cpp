// The configuration step as the started launcher takes it: from the scene's first frames over
// HTTPS to the loopback test server, through the document, to the window check and the gates;
// and the failure road to the retry tip and back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Net/NetSettings.h"
#include "tests/EngineLauncher/ReadyConfPeer.h"
#include "tests/EngineLauncher/ReadyHarness.h"
#include "tests/EngineLauncher/ReadyWindowsPeer.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace {

using TestSupport::TestRoute;

class ReadyConfRoadTest : public TestSupport::ReadyHarness {
protected:
    ReadyConfRoadTest() {
        certificates = TestSupport::TestCertificates::Create(root / "certs");
        server = std::make_unique<TestSupport::TestHttpsServer>(certificates);
        UseServer(*server, certificates);
        WriteResource("UIString.txt", "Yes_3=Retry\nLoadConfFail_3=No configuration ({0})\n");
        WriteResource("Version.txt", "ResVersion=1003\n");
        utilInterface->SetPlatform(ready::PLATFORM_CODE_VELKIN);
        sdkWrapper->SetDistro("huawei");
    }
    void TearDown() override {
        ReadyHarness::TearDown();
        server.reset();
    }

    // How often the flow went on to the version gates: each time says so in the log.
    int GateSteps() const { return log.Count(Engine::LogType::Log, "StartStepByUpdateRes"); }

    TestSupport::TestCertificates certificates;
    std::unique_ptr<TestSupport::TestHttpsServer> server;
};

constexpr char kPath[] = "/clientCfg/700huawei";

TEST_F(ReadyConfRoadTest, TheFetchStartsOneFrameAfterTheStartFrameAndReachesTheGatesOnce) {
    // The forced gate ends the road on its tip, so nothing runs on past the configuration.
    server->SetRoute(
        kPath, TestRoute::Answer(
                   200, R"({"code":0,"ip":"10.1.2.3","cfg":{"channelID":"731","LimitAppVersion":"9.9"}})"));
    LoadLauncher();
    Step();
    // The start frame shows the version labels and makes no request yet.
    EXPECT_EQ(server->Hits(kPath), 0);
    Step();
    ASSERT_TRUE(TestSupport::StepUntil([&] { return GateSteps() > 0; }));
    RunFrames(3);
    EXPECT_EQ(server->Hits(kPath), 1);
    EXPECT_EQ(GateSteps(), 1);
    ReadyConfPeer conf(launcher());
    EXPECT_EQ(conf.nFullPlatformCode(), 702);
    EXPECT_EQ(ReadyWindowsPeer(launcher()).m_ip(), "10.1.2.3");
    EXPECT_FALSE(conf.IsLoadingLoadConf());
    // The loading screen was hidden again by the step's end.
    EXPECT_FALSE(scene.loading->activeSelf());
}

TEST_F(ReadyConfRoadTest, BothStacksFailingShowTheRetryTipWhoseButtonFetchesAgain) {
    server->SetRouteSequence(kPath,
                             {TestRoute::Answer(500), TestRoute::Answer(503),
                              TestRoute::Answer(200, R"({"code":0,"cfg":{"LimitAppVersion":"9.9"}})")});
    StartLauncher();
    ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
    EXPECT_EQ(server->Hits(kPath), 2);
    EXPECT_EQ(scene.lblTip->text(), "No configuration (0)");
    EXPECT_EQ(Caption(scene.confirm), "Retry");
    EXPECT_EQ(log.Count(Engine::LogType::Error, "LoadConf Error URL " + server->Url(kPath) + " "), 1);
    EXPECT_EQ(GateSteps(), 0);

    scene.confirm->OnClick();
    EXPECT_FALSE(scene.tip->activeSelf());
    ASSERT_TRUE(TestSupport::StepUntil([&] { return GateSteps() > 0; }));
    EXPECT_EQ(server->Hits(kPath), 3);
}

}  // namespace
