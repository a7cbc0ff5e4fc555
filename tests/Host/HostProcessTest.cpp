// The host program as a user runs it: a process reading its settings, running the boot flow
// headless against a configuration and content host on loopback, to the game's hand-over.

#include <gtest/gtest.h>

#include <memory>

#include "tests/Host/HostFolder.h"
#include "tests/Host/HostProcess.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace {

using TestSupport::HostFolder;
using TestSupport::HostProcess;
using TestSupport::TestRoute;

class HostProcessTest : public ::testing::Test {
protected:
    HostProcessTest() {
        certificates = TestSupport::TestCertificates::Create(folder.root / "certs");
        server = std::make_unique<TestSupport::TestHttpsServer>(certificates);
        folder.PackSampleGame();
        folder.settings["app"]["platform"] = 700;
        folder.settings["urls"] = {{"conf", server->Url("/clientCfg/{0}")},
                                   {"confChannel", server->Url("/clientCfg/{0}{1}")},
                                   {"update", server->Url("/Res")}};
        folder.settings["caBundle"] = certificates.caFile.string();
    }

    HostFolder folder;
    TestSupport::TestCertificates certificates;
    std::unique_ptr<TestSupport::TestHttpsServer> server;
};

TEST_F(HostProcessTest, HeadlessRunReachesTheHandOverAndExitsWithZero) {
    // Platform 700 on the "huawei" channel (full code 702), no newer resources.
    server->SetRoute("/clientCfg/700huawei",
                     TestRoute::Answer(200, R"({"code":0,"ip":"10.1.2.3","cfg":{"ServerInfo":"s1"}})"));
    server->SetRoute("/Res/android/1.2.3/MaxResVersion.txt", TestRoute::Answer(200, "x,1003"));
    std::filesystem::path settings = folder.WriteSettings();

    HostProcess::Result run =
        HostProcess::Run({"--settings", settings.string(), "--headless", "--auto"}, folder.root);

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nhand-over: resVersion=1003 platform=702 launch="), std::string::npos)
        << run.out;
    // The road ran clean: no error on the way.
    EXPECT_EQ(run.out.find("[Error]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[Exception]"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST_F(HostProcessTest, MalformedSettingsGiveTheirLineAndStatusTwo) {
    folder.settings["app"]["platform"] = "seven hundred";
    std::filesystem::path settings = folder.WriteSettings();

    HostProcess::Result run = HostProcess::Run({"--settings", settings.string(), "--headless"}, folder.root);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "launcher-host: " + settings.string() + ": \"app.platform\" must be an integer\n");
    EXPECT_EQ(run.out, "");
}

}  // namespace
