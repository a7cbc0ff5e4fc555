// The host program as a user runs it: a process reading its settings, running the boot flow
// headless against a configuration and content host on loopback, to the game's hand-over.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/Host/HostFolder.h"
#include "tests/Host/HostProcess.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace {

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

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

    HostProcess::Result run = HostProcess::Run(
        {"--settings", settings.string(), "--headless", "--auto", "--screenshot-on", "hand-over=h.png"},
        folder.root);

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nhand-over: resVersion=1003 platform=702 launch="), std::string::npos)
        << run.out;
    // The app's own packed game took the hand-over.
    EXPECT_NE(run.out.find("\ngame: edition=1\n"), std::string::npos) << run.out;
    // The road ran clean: no error on the way.
    EXPECT_EQ(run.out.find("[Error]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[Exception]"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    // Headless, a screenshot is a warning.
    EXPECT_NE(run.out.find("\n[Warning] launcher-host: no window, so no screenshot h.png (hand-over)\n"),
              std::string::npos)
        << run.out;
    // The launch funnel reached the analytics client's events file.
    std::string events = folder.Read("data/analytics_events.jsonl");
    EXPECT_NE(events.find("\"client_start\""), std::string::npos) << events;
}

TEST_F(HostProcessTest, AnUpdateIsAskedForDownloadedUnpackedAndHandedOver) {
    // A signed package of version 1004 holding the sample game and its Update.ver, from the
    // packaging tool.
    const std::filesystem::path keys = folder.root / "keys";
    std::filesystem::create_directories(keys);
    const std::string tool = LAUNCHER_PACKAGE_TOOL;
    ASSERT_EQ(std::system((tool + " keygen " + (keys / "private.pem").string() + " " +
                           (keys / "public.txt").string() + " > /dev/null")
                              .c_str()),
              0);
    const std::string game = GAME_PACKAGE_DIR;
    folder.WriteFile("Update.ver", "1.2.3,1004");
    ASSERT_EQ(std::system((tool + " pack " + (keys / "private.pem").string() + " 1004 " +
                           (folder.root / "1003_1004.zip").string() + " android/clr/eg1.bin=" + game +
                           "/eg1.bin android/clr/tp1.bin=" + game +
                           "/tp1.bin Update.ver=" + (folder.root / "Update.ver").string())
                              .c_str()),
              0);
    std::string publicKey = folder.Read("keys/public.txt");
    while (!publicKey.empty() && (publicKey.back() == '\n' || publicKey.back() == '\r')) publicKey.pop_back();
    folder.settings["packagePublicKey"] = publicKey;
    // Off Wi-Fi the launcher asks before it downloads; --auto answers yes.
    folder.settings["app"]["reachability"] = "carrier";
    const std::string package = folder.Read("1003_1004.zip");
    server->SetRoute("/clientCfg/700huawei",
                     TestRoute::Answer(200, R"({"code":0,"ip":"10.1.2.3","cfg":{}})"));
    server->SetRoute("/Res/android/1.2.3/MaxResVersion.txt", TestRoute::Answer(200, "x,1004"));
    server->SetRoute(
        "/Res/android/1.2.3/1004/ResVersion1004.xml",
        TestRoute::Answer(200, R"(<ResVersion><AppName><p id="1003" name="1003_1004.zip" size=")" +
                                   std::to_string(package.size()) + R"("/></AppName></ResVersion>)"));
    server->SetRoute("/Res/android/1.2.3/1004/1003_1004.zip", TestRoute::Answer(200, package));
    std::filesystem::path settings = folder.WriteSettings();

    HostProcess::Result run =
        HostProcess::Run({"--settings", settings.string(), "--headless", "--auto"}, folder.root);

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.2f", static_cast<double>(package.size()) / 1024 / 1024);
    EXPECT_NE(run.out.find(std::string("\ntip: Download ") + megabytes + " MB? [Yes] [Quit]\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nstep: Downloading 0.0%\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nstep: Unpacking\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nhand-over: resVersion=1004 platform=702 launch="), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("[Error]"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(folder.root / "data/Version/Update.ver"));
    EXPECT_TRUE(std::filesystem::exists(folder.root / "data/Version/android/clr/eg1.bin"));
}

TEST_F(HostProcessTest, AGameLoadThatOnlyTheRepairGetsPastEndsAutoWithoutTheRepair) {
    // The general build without its game: the load fails, and its tip offers the repair (its
    // first button) or quit. --auto never repairs: it gives up at once with its status and line.
    folder.settings["app"]["platform"] = 100;
    std::filesystem::remove_all(folder.root / "streaming/android");
    folder.WriteFile("data/Version/Update.ver", std::string(HostFolder::kAppVersion) + ",1003");
    std::filesystem::path settings = folder.WriteSettings();

    HostProcess::Result run =
        HostProcess::Run({"--settings", settings.string(), "--headless", "--auto"}, folder.root);

    EXPECT_EQ(run.status, 6) << run.out << run.err;
    EXPECT_NE(run.out.find("\ntip: Update failed [Yes] [Quit]\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err,
              "launcher-host: --auto gives up at only the repair leads on from \"Update failed [Yes] [Quit]\", "
              "and --auto never repairs; the last cause: Assembly ThirdParty bytes Is Null!\n");
    // The repair's question never came, and what it would have deleted is still there.
    EXPECT_EQ(run.out.find("tip: Repair"), std::string::npos) << run.out;
    EXPECT_EQ(folder.Read("data/Version/Update.ver"), std::string(HostFolder::kAppVersion) + ",1003");
    EXPECT_EQ(run.out.find("hand-over:"), std::string::npos) << run.out;
}

TEST_F(HostProcessTest, AutoRetriesAFailingConfigurationTwiceThenGivesUpWithItsCause) {
    const std::string refused = "https://127.0.0.1:" + std::to_string(TestSupport::RefusedLoopbackPort());
    TestSupport::TestHttpsServer notYetValid(certificates, TestSupport::TestHttpsServer::Certificate::NotYetValid);
    server->SetRoute("/clientCfg/700huawei", TestRoute::Answer(500, "broken"));
    const struct {
        const char* what;
        std::string base;
        std::string cause;
    } rows[] = {
        {"a refused port", refused, "(Connection refused)"},
        {"an HTTP 500", server->Url(""), ": HTTP status 500 (HTTP/1.1 500 Internal Server Error)"},
        {"a certificate not valid yet", notYetValid.Url(""),
         "certificate is not yet valid; this machine's clock reads "},
    };
    const std::string tip = "tip: 无法连接配置服务器（错误码 0），是否重试？ [确定]\n";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The launcher's own strings, whose tip texts stay as they are.
        folder.WriteFile("resources/UIString.txt",
                         "Yes_3=确定\nLoadConfFail_3=无法连接配置服务器（错误码 {0}），是否重试？\n");
        folder.settings["urls"] = {{"conf", r.base + "/clientCfg/{0}"},
                                   {"confChannel", r.base + "/clientCfg/{0}{1}"},
                                   {"update", r.base + "/Res"}};
        std::filesystem::path settings = folder.WriteSettings();
        const int hitsBefore = server->Hits("/clientCfg/700huawei");

        HostProcess::Result run =
            HostProcess::Run({"--settings", settings.string(), "--headless", "--auto"}, folder.root);

        EXPECT_EQ(run.status, 6) << run.out << run.err;
        // Three tries, each the streaming attempt and its fallback, each failure with one cause line.
        EXPECT_EQ(Occurrences(run.out, "\n" + tip), 3) << run.out;
        EXPECT_EQ(Occurrences(run.out, "\n[Error] LoadConf Error URL "), 3) << run.out;
        EXPECT_EQ(Occurrences(run.out, "\n[Warning] cause: GET " + r.base + "/clientCfg/700huawei: "), 3)
            << run.out;
        int causes = 0;
        for (const std::string& line : Lines(run.out)) {
            if (line.starts_with("[Warning] cause: ") && line.find(r.cause) != std::string::npos) ++causes;
        }
        EXPECT_EQ(causes, 3) << run.out;
        if (r.base == server->Url("")) {
            EXPECT_EQ(server->Hits("/clientCfg/700huawei") - hitsBefore, 6);
        }
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_TRUE(lines[0].starts_with("launcher-host: --auto gives up at failure 3 of 3: "
                                         "\"无法连接配置服务器（错误码 0），是否重试？ [确定]\"; the last cause: GET " +
                                         r.base + "/clientCfg/700huawei: "))
            << lines[0];
        EXPECT_NE(lines[0].find(r.cause), std::string::npos) << lines[0];
    }
}

// Runs `run` with the file-size limit lowered to `bytes` for the child it starts.
template <class Run>
HostProcess::Result WithFileSizeLimit(rlim_t bytes, Run run) {
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    HostProcess::Result result = run();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    return result;
}

TEST_F(HostProcessTest, AnUnusableDataFolderIsFoundAtStartWithOneLineAndStatusEight) {
    const std::filesystem::path data = folder.root / "data";
    std::filesystem::path settings = folder.WriteSettings();
    const std::vector<std::string> arguments = {"--settings", settings.string(), "--headless", "--auto"};
    const bool root = ::geteuid() == 0;
    // As root, modes do not stop a write: a read-only mount and a small file system show the
    // cases instead; without root, the folder's mode and a file-size limit.
    const auto mount = [&](const char* options) {
        std::filesystem::create_directories(data);
        return ::mount("tmpfs", data.c_str(), "tmpfs", 0, options) == 0;
    };
    struct Case {
        const char* what;
        std::function<bool()> prepare;
        std::function<HostProcess::Result()> run;
        std::string problem;
    };
    const auto plain = [&] { return HostProcess::Run(arguments, folder.root); };
    std::vector<Case> cases = {
        {"a file-size limit", [] { return true; },
         [&] { return WithFileSizeLimit(16 * 1024, plain); },
         "cannot write " + (data / ".launcher.probe").string() + ": File too large"},
    };
    if (root) {
        cases.push_back({"a read-only file system", [&] { return mount("size=1m") &&
                                                             ::mount("tmpfs", data.c_str(), "tmpfs",
                                                                     MS_REMOUNT | MS_RDONLY, "size=1m") == 0; },
                         plain, "cannot lock it: .launcher.lock: Read-only file system"});
        cases.push_back({"a full file system", [&] { return mount("size=16k"); }, plain,
                         "cannot write " + (data / ".launcher.probe").string() + ": No space left on device"});
    } else {
        cases.push_back({"a read-only folder", [&] {
                             std::filesystem::create_directories(data);
                             std::filesystem::permissions(data, std::filesystem::perms::owner_read |
                                                                    std::filesystem::perms::owner_exec);
                             return true;
                         },
                         plain, "cannot lock it: .launcher.lock: Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data);
        if (!c.prepare()) {
            ADD_FAILURE() << "cannot prepare the folder: " << std::strerror(errno);
            continue;
        }
        HostProcess::Result run = c.run();
        if (root) ::umount2(data.c_str(), MNT_DETACH);
        std::filesystem::permissions(data, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);

        EXPECT_EQ(run.status, 8) << run.out << run.err;
        EXPECT_EQ(run.err, "launcher-host: the persistent-data folder " + data.string() + " is unusable: " +
                               c.problem + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(HostProcessTest, AStopSignalEndsTheRunInOrder) {
    // The general build without its game waits at its tip; SIGTERM ends it as a quit would, with
    // the preferences saved and the funnel events written.
    folder.settings["app"]["platform"] = 100;
    std::filesystem::remove_all(folder.root / "streaming/android");
    std::filesystem::path settings = folder.WriteSettings();

    HostProcess::Result run = HostProcess::RunUntilOutput({"--settings", settings.string(), "--headless"},
                                                          folder.root, "\ntip: ", SIGTERM);

    EXPECT_EQ(run.status, 128 + SIGTERM) << run.out << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder.root / "data/PlayerPrefs.json"));
    EXPECT_NE(folder.Read("data/analytics_events.jsonl").find("\"client_start\""), std::string::npos);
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
