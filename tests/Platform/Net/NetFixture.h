#pragma once

// Tests of the network clients: the engine harness plus a test CA made for the test, an HTTPS
// server on loopback signed by it, and the client's CA bundle pointed at it.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Net/NetSettings.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace TestSupport {

class NetFixture : public EngineTestBase {
protected:
    NetFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "net-test-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        certificates = TestCertificates::Create(folder);
        Net::NetSettings settings;
        settings.caBundlePath = certificates.caFile.string();
        Net::NetSettings::Set(settings);
        server = std::make_unique<TestHttpsServer>(certificates);
    }
    ~NetFixture() override {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    TestCertificates certificates;
    std::unique_ptr<TestHttpsServer> server;
};

}  // namespace TestSupport
