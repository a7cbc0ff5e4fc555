// The demo's content host over real HTTPS on loopback: the plain tree, the variants its options
// switch on with their placeholders filled, the failing host's server errors and paths that
// would leave the tree.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "EngineLauncher/ready.h"
#include "Host/DemoContentHost.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "ThirdParty/Wrapper/Utils.h"
#include "tests/support/Net/TestCertificates.h"

namespace {

namespace fs = std::filesystem;

// Builds a throwaway folder for each test: a content tree, TLS certificates and one file beside
// the tree that must stay unreachable. A test takes Options(), changes at most one field,
// constructs the host and calls Start, which returns the address that Get needs. Get verifies the
// certificate, so a TLS failure shows as an empty result and not as a status. ContentFile, the
// mapping from request path to file, is also checked directly without a running host.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class DemoContentHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("demo-content-host-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so leftovers of an aborted run are cleared first; a missing
        // folder is no error here.
        fs::remove_all(folder_);
        certificates_ = TestSupport::TestCertificates::Create(folder_ / "certs");
        root_ = folder_ / "content";
        WriteFile(root_ / "clientCfg/700android", R"({"code":0,"cfg":{"IsMaintain":"0"}})");
        // A variant lies next to its document under the same name plus a suffix. With maintenance
        // on, a request for 700android is answered from this file, with times in place of
        // {{start}} and {{end}}.
        WriteFile(
            root_ / "clientCfg/700android.maintenance",
            R"({"code":0,"cfg":{"IsMaintain":"1","MaintainStart":"{{start}}","MaintainEnd":"{{end}}"}})");
        WriteFile(root_ / "clientCfg/700android.forced-update",
                  R"({"code":0,"cfg":{"AppStoreURL":"{{base}}/store/AppStore.json"}})");
        WriteFile(root_ / "Res/android/1.0.0/MaxResVersion.txt", "demo,1001\n");
        // One level above root_, so /../outside.txt would reach it if the path were joined to the
        // tree unchecked.
        WriteFile(folder_ / "outside.txt", "secret");
    }

    void TearDown() override {
        Engine::TimeZoneSetting::ResetForTests();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Fills the first three members by position, so their order in Options matters here. The
    // switches keep their defaults until a test sets one on its copy.
    Host::DemoContentHost::Options Options() const {
        return Host::DemoContentHost::Options{root_, certificates_.serverCertificate,
                                              certificates_.serverKey};
    }

    // GET over HTTPS with the test CA, certificate and host name checked.
    httplib::Result Get(const std::string& base, const std::string& path) const {
        httplib::Client client(base);
        client.set_ca_cert_path(certificates_.caFile.c_str());
        client.enable_server_certificate_verification(true);
        return client.Get(path);
    }

    fs::path folder_;
    fs::path root_;
    TestSupport::TestCertificates certificates_;
};

TEST_F(DemoContentHostTest, ServesTheTreeAsStaticFilesWithADateHeader) {
    Host::DemoContentHost server(Options());
    const std::string base = server.Start();
    ASSERT_TRUE(std::regex_match(base, std::regex(R"(https://127\.0\.0\.1:\d+)"))) << base;

    auto max = Get(base, "/Res/android/1.0.0/MaxResVersion.txt");
    // A Result is false when no response came at all and must not be dereferenced then, hence
    // ASSERT and not EXPECT.
    ASSERT_TRUE(max);
    EXPECT_EQ(max->status, 200);
    EXPECT_EQ(max->body, "demo,1001\n");
    EXPECT_TRUE(
        std::regex_match(max->get_header_value("Date"),
                         std::regex(R"([A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} GMT)")))
        << max->get_header_value("Date");

    auto cfg = Get(base, "/clientCfg/700android");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->body, R"({"code":0,"cfg":{"IsMaintain":"0"}})");

    auto missing = Get(base, "/Res/android/1.0.0/1001/ResVersion1001.xml");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(DemoContentHostTest, AnOptionServesItsVariantWithThePlaceholdersFilled) {
    Host::DemoContentHost::Options options = Options();
    options.maintenance = true;
    Host::DemoContentHost server(options);
    const std::string base = server.Start();

    auto cfg = Get(base, "/clientCfg/700android");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->status, 200);
    // The times depend on the clock, so only their form is checked. A placeholder left unfilled
    // would fail, as the pattern wants digits there.
    EXPECT_TRUE(
        std::regex_match(cfg->body, std::regex(R"(\{"code":0,"cfg":\{"IsMaintain":"1",)"
                                               R"("MaintainStart":"\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}",)"
                                               R"("MaintainEnd":"\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}"\}\})")))
        << cfg->body;
    // Other files have no variant and stay as they are.
    auto max = Get(base, "/Res/android/1.0.0/MaxResVersion.txt");
    ASSERT_TRUE(max);
    EXPECT_EQ(max->body, "demo,1001\n");
}

TEST_F(DemoContentHostTest, TheMaintenanceWindowIsWrittenInTheDevicesZoneSoItsCountdownStartsAtTwoDays) {
    // The launcher reads the bounds as wall-clock time of the device's zone, and "now" as the
    // Date header turned into that zone's time.
    struct Case {
        const char* name;
        std::function<void()> useZone;
    } cases[] = {
        {"UTC+8, the demo's zone", [] { Engine::TimeZoneSetting::UseFixedOffset(8 * 60); }},
        {"UTC", [] { Engine::TimeZoneSetting::UseFixedOffset(0); }},
        {"a zone west of UTC, with daylight time",
         [] { ASSERT_TRUE(Engine::TimeZoneSetting::UseZoneName("America/New_York")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.useZone();
        Host::DemoContentHost::Options options = Options();
        options.maintenance = true;
        Host::DemoContentHost server(options);
        auto cfg = Get(server.Start(), "/clientCfg/700android");
        ASSERT_TRUE(cfg);
        std::smatch bounds;
        ASSERT_TRUE(std::regex_search(cfg->body, bounds,
                                      std::regex(R"re("MaintainStart":"([^"]+)","MaintainEnd":"([^"]+)")re")))
            << cfg->body;
        const Engine::DateTime now = ready::ServerDate(cfg->get_header_value("Date"));
        const Engine::DateTime start = ThirdParty::Extensions::Utils::GetDateTime(bounds[1].str());
        const Engine::DateTime end = ThirdParty::Extensions::Utils::GetDateTime(bounds[2].str());
        // Within the second the Date header and the bounds were written in.
        EXPECT_NEAR((now - start).TotalHours(), 24, 1.0 / 1800) << bounds[1];
        EXPECT_NEAR((end - now).TotalHours(), 48, 1.0 / 1800) << bounds[2];
    }
}

TEST_F(DemoContentHostTest, TheForcedUpdateVariantNamesTheHostsOwnStoreDocument) {
    Host::DemoContentHost::Options options = Options();
    options.forcedUpdate = true;
    Host::DemoContentHost server(options);
    const std::string base = server.Start();

    auto cfg = Get(base, "/clientCfg/700android");
    ASSERT_TRUE(cfg);
    // The expected text is built from base because {{base}} must become this host's address,
    // including its port.
    EXPECT_EQ(cfg->body, R"({"code":0,"cfg":{"AppStoreURL":")" + base + R"(/store/AppStore.json"}})");
}

TEST_F(DemoContentHostTest, AnOptionWithoutAVariantServesThePlainDocument) {
    Host::DemoContentHost::Options options = Options();
    // SetUp writes no variant file for this switch, so the host has to fall back to 700android
    // itself.
    options.notice = true;
    Host::DemoContentHost server(options);
    auto cfg = Get(server.Start(), "/clientCfg/700android");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->body, R"({"code":0,"cfg":{"IsMaintain":"0"}})");
}

TEST_F(DemoContentHostTest, TheFailingHostAnswersServerErrorsToResourceRequestsOnly) {
    Host::DemoContentHost::Options options = Options();
    options.failing = true;
    Host::DemoContentHost server(options);
    const std::string base = server.Start();

    auto max = Get(base, "/Res/android/1.0.0/MaxResVersion.txt");
    ASSERT_TRUE(max);
    EXPECT_EQ(max->status, 500);
    auto cfg = Get(base, "/clientCfg/700android");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->status, 200);
}

TEST_F(DemoContentHostTest, PathsThatWouldLeaveTheTreeAreNotFound) {
    // The link leads from inside the tree to its parent, so /link/outside.txt names the outside
    // file without any dot segment.
    fs::create_directory_symlink(folder_, root_ / "link");
    Host::DemoContentHost server(Options());
    const std::string base = server.Start();
    // %2e%2e is .. in percent-encoding, which would slip past a check made before decoding.
    for (const char* path : {"/../outside.txt", "/Res/../../outside.txt", "/Res/%2e%2e/%2e%2e/outside.txt",
                             "/link/outside.txt", "/Res//android", "/clientCfg\\700android", "/"}) {
        auto result = Get(base, path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
        EXPECT_EQ(result->body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(DemoContentHostTest, ARequestPathNamesAFileBelowTheTreeOrNothing) {
    fs::create_directory_symlink(folder_, root_ / "link");
    // The name begins with the tree's own name, content, so comparing the two paths as plain text
    // prefixes would take this folder for part of the tree.
    fs::create_directories(folder_ / "content-sibling");
    fs::create_directory_symlink(folder_ / "content-sibling", root_ / "sibling");
    fs::create_symlink(root_ / "Res/android/1.0.0/MaxResVersion.txt", root_ / "max.txt");
    // An empty optional means the path is refused. The file 1001/res.zip does not exist on disk
    // and still yields a path, so a result does not promise that the file is there.
    const struct {
        const char* path;
        std::optional<fs::path> file;
    } cases[] = {
        {"/clientCfg/700android", root_ / "clientCfg/700android"},
        {"/Res/android/1.0.0/1001/res.zip", root_ / "Res/android/1.0.0/1001/res.zip"},
        // A link that stays inside the tree is followed.
        {"/max.txt", root_ / "max.txt"},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"clientCfg/700android", std::nullopt},
        {"/../outside.txt", std::nullopt},
        {"/Res/./android", std::nullopt},
        {"/Res//android", std::nullopt},
        {"/Res\\..\\outside.txt", std::nullopt},
        {"/link/outside.txt", std::nullopt},
        {"/sibling/secret.txt", std::nullopt},
    };
    // For /max.txt the expected value is the link's own path, so a followed link is not replaced
    // by its target.
    for (const auto& c : cases) {
        EXPECT_EQ(Host::DemoContentHost::ContentFile(root_, c.path), c.file) << c.path;
    }
}

TEST_F(DemoContentHostTest, ACertificateThatCannotBeReadFailsTheStart) {
    Host::DemoContentHost::Options options = Options();
    options.certificateFile = folder_ / "no-such.pem";
    Host::DemoContentHost server(options);
    try {
        // The unreadable file must surface here and not in the constructor, whose exception would
        // escape this try block.
        server.Start();
        FAIL() << "started without a certificate";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "demo content host: cannot use the certificate " + (folder_ / "no-such.pem").string());
    }
}

TEST_F(DemoContentHostTest, StopEndsServingAndCanBeCalledTwice) {
    Host::DemoContentHost server(Options());
    const std::string base = server.Start();
    server.Stop();
    server.Stop();
    httplib::Client client(base);
    client.set_ca_cert_path(certificates_.caFile.c_str());
    // Bounds the wait in case the connection is not refused at once. The test expects no response
    // at all, not an error status.
    client.set_connection_timeout(5);
    EXPECT_FALSE(client.Get("/clientCfg/700android"));
}

}  // namespace
