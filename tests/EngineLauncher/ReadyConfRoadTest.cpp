// The configuration step as the started launcher takes it: from the scene's first frames over
// HTTPS to the loopback test server, through the document, to the window check and the gates;
// and the failure road to the retry tip and back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

TEST_F(ReadyConfRoadTest, TheLauncherTakesAReadConfigurationWholeAndKeepsItsOwnOnAFailure) {
    // The first answer fails with a configuration in it; the retry's answer carries every key but
    // "channelSwitch". The forced gate ends the road on its tip.
    const std::string full =
        R"({"code":0,"ip":"10.1.2.3","cfg":{"LimitAppVersion":"9.9","LimitAppVersionV2":"8.8",)"
        R"("OptimizeAppVersion":"1.1.0","LimitResVersion":"1.2.0,1005;1.3.0;1.2.0,1007","ReviewAppVersion":"9.9.9",)"
        R"("AppStoreURL":"https://store.test/u","NewsUrl":"https://news.test",)"
        R"("ServerID":"1","ServerURL":"u","ServerName":"n","ServerPayURL":"p",)"
        R"("ReviewServerID":"r1","ReviewServerURL":"ru","ReviewServerName":"rn","ReviewServerPayURL":"rp",)"
        R"("IsMaintain":"1","MaintainContent":"line one<br>two","MaintainStart":"2024/3/5 6:7:8","MaintainEnd":"2024/03/06",)"
        R"("IsLoginBox":"0","LoginBoxContent":"notice","LoginBoxStart":"2024/3/5 6:7","LoginBoxEnd":"2024/3/7",)"
        R"("WhiteListIP":"10.0.0.1;;10.0.0.2","WhiteListAccount":" a ;b"}})";
    server->SetRouteSequence(
        kPath, {TestRoute::Answer(200, R"({"code":3,"ip":"10.9.9.9","cfg":{"LimitAppVersion":"new","ServerID":"new",)"
                                       R"("WhiteListIP":"new","channelSwitch":"new"}})"),
                TestRoute::Answer(200, full)});
    LoadLauncher();
    Step();
    // Before the fetch: a configuration no answer here carries.
    ReadyConfPeer conf(launcher());
    conf.m_strLimitAppVersion() = "keep";
    conf.m_mapLimitResVersion() = {{"keep", 1}};
    conf.m_strServerInfo() = "keep";
    conf.m_lstWhiteListIP() = {"keep"};
    conf.m_strChannelSwitchURL() = "keep";
    conf.MaintainContent() = "keep";
    conf.MaintainStart() = Engine::DateTime(2001, 1, 1);
    Step();
    ASSERT_TRUE(TestSupport::StepUntil([&] { return scene.tip->activeSelf(); }));
    EXPECT_EQ(scene.lblTip->text(), "No configuration (3)");
    EXPECT_EQ(conf.m_ip(), "10.9.9.9");
    EXPECT_EQ(conf.m_strLimitAppVersion(), "keep");
    EXPECT_EQ(conf.m_mapLimitResVersion(), (std::unordered_map<std::string, int>{{"keep", 1}}));
    EXPECT_EQ(conf.m_strServerInfo(), "keep");
    EXPECT_EQ(conf.m_lstWhiteListIP(), std::vector<std::string>{"keep"});
    EXPECT_EQ(conf.m_strChannelSwitchURL(), "keep");
    EXPECT_EQ(conf.MaintainContent(), "keep");
    EXPECT_EQ(conf.MaintainStart(), Engine::DateTime(2001, 1, 1));

    scene.confirm->OnClick();
    ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits(kPath) == 2 && !conf.IsLoadingLoadConf(); }));
    EXPECT_EQ(conf.m_ip(), "10.1.2.3");
    EXPECT_EQ(conf.m_strLimitAppVersion(), "9.9");
    EXPECT_EQ(conf.m_strOptimizeAppVersion(), "1.1.0");
    EXPECT_EQ(conf.m_mapLimitResVersion(), (std::unordered_map<std::string, int>{{"1.2.0", 1007}}));
    EXPECT_EQ(conf.m_strReviewAppVersion(), "9.9.9");
    EXPECT_EQ(conf.m_strAppStoreURL(), "https://store.test/u");
    EXPECT_EQ(conf.m_strNewsURL(), "https://news.test");
    // The key the document left out is emptied, not kept from before.
    EXPECT_EQ(conf.m_strChannelSwitchURL(), "");
    EXPECT_EQ(conf.nFullPlatformCode(), 702);
    EXPECT_EQ(conf.m_strServerInfo(), "1;n;u;p;r1;rn;ru;rp");
    EXPECT_TRUE(conf.IsMaintain());
    EXPECT_EQ(conf.MaintainContent(), "line one\ntwo");
    EXPECT_EQ(conf.MaintainStart(), Engine::DateTime(2024, 3, 5, 6, 7, 8));
    EXPECT_EQ(conf.MaintainEnd(), Engine::DateTime(2024, 3, 6));
    EXPECT_FALSE(conf.IsLoginBox());
    EXPECT_EQ(conf.LoginBoxContent(), "notice");
    EXPECT_EQ(conf.LoginBoxStart(), Engine::DateTime(2024, 3, 5));
    EXPECT_EQ(conf.LoginBoxEnd(), Engine::DateTime(2024, 3, 7));
    EXPECT_EQ(conf.m_lstWhiteListIP(), (std::vector<std::string>{"10.0.0.1", "", "10.0.0.2"}));
    EXPECT_EQ(conf.m_lstWhiteListAccount(), (std::vector<std::string>{" a ", "b"}));
}

}  // namespace
