/*
 * Drives HttpGet against short-lived HTTPS servers, one per kind of bad certificate, and counts
 * which callback runs. The fixture writes the certificates under the test root and puts their CA
 * file into the process-wide network settings before any request is made, so the refusals come
 * from the certificate and not from a missing bundle. Each row waits for a first callback, lets
 * the network go idle, runs a few more frames and only then compares the counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Net/NetSettings.h"
#include "tests/support/LauncherHarness.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

// The launcher's GET against a server whose certificate must be refused: both stacks refuse
// it, and the caller hears one failure and nothing else.

namespace {

using TestSupport::TestHttpsServer;
using TestSupport::TestRoute;

class TlsHostComponent : public Engine::MonoBehaviour {};

class ReadyHttpTlsTest : public TestSupport::LauncherHarness {
protected:
    ReadyHttpTlsTest() {
        certificates = TestSupport::TestCertificates::Create(root / "certs");
        Net::NetSettings settings;
        settings.caBundlePath = certificates.caFile.string();
        Net::NetSettings::Set(settings);
        // The launcher never wakes here: HttpGet needs no scene.
        auto* launcherObject = Engine::GameObject::Create("Launcher");
        // The object is switched off before the component is added, since adding it to an active
        // object could wake the launcher.
        launcherObject->SetActive(false);
        launcher = launcherObject->AddComponent<ready>();
        host = Engine::GameObject::Create("Host")->AddComponent<TlsHostComponent>();
    }

    TestSupport::TestCertificates certificates;
    ready* launcher = nullptr;
    TlsHostComponent* host = nullptr;
};

TEST_F(ReadyHttpTlsTest, ABadCertificateGivesOneFailureAndNoSuccess) {
    using Certificate = TestHttpsServer::Certificate;
    const struct {
        const char* what;
        Certificate certificate;
    } rows[] = {{"untrusted CA", Certificate::Rogue},
                {"expired", Certificate::Expired},
                {"not yet valid", Certificate::NotYetValid},
                {"self-signed", Certificate::SelfSigned},
                {"another host", Certificate::WrongHost}};
    for (const auto& [what, certificate] : rows) {
        SCOPED_TRACE(what);
        TestHttpsServer server(certificates, certificate);
        server.SetRoute("/cfg", TestRoute::Answer(200, "{}"));
        int successes = 0;
        int failures = 0;
        launcher->HttpGet(
            host, server.Url("/cfg"),
            [&successes](std::optional<std::vector<uint8_t>>, Engine::DateTime) { ++successes; },
            [&failures] { ++failures; });
        // Waiting on the sum lets a wrong success end the wait too, so it shows up in the counts
        // below and not as a timeout.
        ASSERT_TRUE(TestSupport::StepUntil([&] { return successes + failures > 0; }));
        // Nothing further arrives once both stacks are done.
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        RunFrames(3);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(failures, 1);
        // Zero hits means the connection was dropped before the route was ever asked for.
        EXPECT_EQ(server.Hits("/cfg"), 0);
    }
}

}  // namespace
