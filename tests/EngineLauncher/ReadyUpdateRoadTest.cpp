// The update stage against the loopback HTTPS server and the real unpack library: a signed
// package downloaded in fragments, unpacked into the staging folder and swapped in; the
// download's failures; and packages the signed unpack refuses, which leave every folder as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Crypto/Sha256.h"
#include "Platform/Net/HTTPRequest.h"
#include "tests/EngineLauncher/ReadyUpdateHarness.h"
#include "tests/Platform/Unpack/TestPackage.h"
#include "tools/UpdatePackageWriter.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using TestSupport::TestPackage;
using TestSupport::TestRoute;

constexpr int kMiB = 1 << 20;

// The seed is fixed, and the standard defines the output of mt19937, so each run gets the same
// bytes. Random bytes hardly compress, which keeps a package about as large as its content.
std::string RandomBytes(size_t size) {
    std::mt19937 random(1005);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Builds one object of the manifest's file list. The name goes in unescaped, so it must hold no
// quote or backslash. Size and hash describe `data`, which need not be what the archive really
// stores; the refusal cases rely on that.
std::string ManifestEntry(const std::string& name, const std::string& data) {
    return "{\"name\":\"" + name + "\",\"size\":" + std::to_string(data.size()) + ",\"sha256\":\"" +
           Crypto::Sha256::Hex(data) + "\"}";
}

class ReadyUpdateRoadTest : public TestSupport::ReadyUpdateHarness {
protected:
    // Selects the real unpack library and the public half of `key`. Both are static settings, so a
    // test that changes the key has to set it again for its next case.
    ReadyUpdateRoadTest() {
        UseLibrary(LAUNCHER_TEST_UNPACK_LIBRARY);
        UseTestKey();
    }

    // The server path of a package of the newest version 1005.
    std::string PackageRoute(const std::string& name) {
        // Cuts the server's own base off the launcher's update URL and keeps the path. The name is
        // appended as it is, not percent-encoded, and both the route and the hit count are looked
        // up under this same string.
        return launcher().strUpdateURL().substr(server->Url("").size()) + "/1005/" + name;
    }

    // A package from the packaging tool for version 1005: Update.ver and a file of `bigSize`
    // random bytes.
    std::string WritePackage(size_t bigSize, const fs::path& output) {
        // The content folder stays on disk after packaging, so the test can compare the installed
        // files with it.
        WriteFile(root / "content" / "Update.ver", "1.2.3,1005");
        WriteFile(root / "content" / "Data" / "big.bin", RandomBytes(bigSize));
        Tools::UpdatePackageWriter writer(1005);
        writer.AddFolder(root / "content");
        writer.Write(output, key);
        // The manifest text is returned because the launcher keeps a copy of it in the version
        // folder, where the test looks for the identical bytes.
        return writer.Manifest();
    }

    std::string Sign(const std::string& text, const Tools::Ed25519Signer& signer) const {
        // Signs the exact bytes of the text, without a terminator. The signature is binary and may
        // contain zero bytes, so the string is built from the iterator range and not from a C
        // string.
        const std::vector<uint8_t> signature =
            signer.Sign({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        return {signature.begin(), signature.end()};
    }

    // Steps until the update-failure handling ran.
    bool StepUntilUpdateFails() {
        // Looks through every event since the last ClearCalls. Without clearing first, the "6" of
        // an earlier case would end the wait at once.
        return TestSupport::StepUntil([&] {
            for (const auto& step : Funnel()) {
                if (step == "6") return true;
            }
            return false;
        });
    }

    // Steps until the update ended one way or another: swapped in, failed, or stopped at the
    // unpack; so a download that should have failed but went on shows its funnel at once.
    bool StepUntilUpdateEnds() {
        return TestSupport::StepUntil([&] {
            for (const auto& step : Funnel()) {
                if (step == "12" || step == "6" || step.rfind("9:", 0) == 0) return true;
            }
            return false;
        });
    }
};

TEST_F(ReadyUpdateRoadTest, ASignedPackageIsDownloadedInFragmentsUnpackedAndSwappedIn) {
    WriteOldVersionFolder();
    StartParked();
    ASSERT_EQ(launcher().GetResVersion(), 1004);
    const auto oldTree = Tree(VersionDir());
    const fs::path package = root / "res_1005.zip";
    const std::string manifest = WritePackage(3 * kMiB - 16 * 1024, package);
    const std::string body = ReadFile(package);
    ASSERT_GT(body.size(), static_cast<size_t>(2 * kMiB));
    ASSERT_LE(body.size(), static_cast<size_t>(3 * kMiB));
    // The name is one path segment of the URL, whatever it holds.
    const std::string name = "res 1005#1.zip";
    server->SetRoute(PackageRoute(name), TestRoute::Answer(200, body));
    // A file an interrupted download left behind is not appended to.
    WriteFile(UpdateDir() / name, "stale bytes");

    peer().OnNewVersionCheckUpdate(1005, name, static_cast<int>(body.size()));
    EXPECT_EQ(Funnel(), Strings{"7"});
    Strings texts;
    ASSERT_TRUE(TestSupport::StepUntil([&] {
        const std::string text = scene.lblLoadingTip->text();
        if (texts.empty() || texts.back() != text) texts.push_back(text);
        const Strings steps = Funnel();
        return !steps.empty() &&
               (steps.back() == "12" || steps.back() == "6" || steps.back().rfind("9:", 0) == 0);
    }));
    EXPECT_EQ(StageErrors(), Strings{});
    EXPECT_EQ(Funnel(), (Strings{"7", "8", "10:1005", "11", "12"}));
    EXPECT_EQ(server->Hits(PackageRoute(name)), 1);
    EXPECT_EQ(peer().Fragments(), 3);

    // Progress from 0 percent, never backwards, then the unpack message, then nothing. (The
    // last progress and the unpack message come in one frame, so 100 is never drawn.)
    if (!texts.empty() && texts.front().empty()) texts.erase(texts.begin());
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "Downloading 0%");
    EXPECT_EQ(texts[texts.size() - 2], "Unpacking");
    EXPECT_EQ(texts.back(), "");
    int last = -1;
    for (size_t i = 0; i + 2 < texts.size(); ++i) {
        ASSERT_EQ(texts[i].rfind("Downloading ", 0), 0u) << texts[i];
        const int percent = std::stoi(texts[i].substr(std::string("Downloading ").size()));
        EXPECT_GE(percent, last) << texts[i];
        EXPECT_LE(percent, 100) << texts[i];
        last = percent;
    }

    EXPECT_EQ(launcher().GetResVersion(), 1005);
    const UpdateRoad::State& state = launcher().UpdateState();
    EXPECT_EQ(state.step, UpdateRoad::Step::Done);
    ASSERT_TRUE(state.job);
    EXPECT_EQ(state.job->version, 1005);
    EXPECT_EQ(state.job->packageName, name);
    EXPECT_EQ(state.received, static_cast<int64_t>(body.size()));
    auto expected = oldTree;
    expected["Update.ver"] = "1.2.3,1005";
    expected["Data/big.bin"] = ReadFile(root / "content" / "Data" / "big.bin");
    expected["_manifests/1005.json"] = manifest;
    expected["_manifests/1005.sig"] = ReadFile(VersionDir() / "_manifests" / "1005.sig");
    EXPECT_EQ(Tree(VersionDir()), expected);
    EXPECT_EQ(expected["_manifests/1005.sig"].size(), 64u);
    EXPECT_FALSE(fs::exists(StagingDir()));
    EXPECT_FALSE(fs::exists(UpdateDir()));
    EXPECT_FALSE(scene.tip->activeSelf());
}

TEST_F(ReadyUpdateRoadTest, ADownloadThatFailsIsAnUpdateFailureAndLeavesNoFile) {
    WriteOldVersionFolder();
    StartParked();
    const auto oldTree = Tree(VersionDir());
    const std::string body = RandomBytes(200 * 1024);
    struct Case {
        const char* name;
        std::string package;
        std::optional<TestRoute> route;
        int listedSize;
        Strings errors;
    };
    const int size = static_cast<int>(body.size());
    const Case cases[] = {
        {"status 404",
         "missing.zip",
         std::nullopt,
         size,
         {"OnDownloadPackage Connect Error Not Found ", "EngineLauncherRes: Update Resource Fail"}},
        {"dropped before the body",
         "dropped.zip",
         TestRoute::Answer(200, body).DropAfter(0),
         size,
         {"EngineLauncherRes: Update Resource Fail"}},
        {"body cut short",
         "short.zip",
         TestRoute::Answer(200, body).DropAfter(body.size() / 2),
         size,
         {"EngineLauncherRes: Update Resource Fail"}},
        {"smaller than the version list says",
         "listed.zip",
         TestRoute::Answer(200, body),
         size + 1,
         {"OnDownloadPackage Size Error: received " + std::to_string(size) + " bytes, expected " +
              std::to_string(size + 1),
          "EngineLauncherRes: Update Resource Fail"}},
        // The network layer holds a plain body to its Content-Length: one that announces more
        // than it sends fails the transfer itself, and of one that announces less only the
        // announced bytes arrive, so there the version list's size is what tells.
        {"announces more than it sends",
         "announced-more.zip",
         TestRoute::Answer(200, body).Announce(body.size() + 1000),
         size,
         {"EngineLauncherRes: Update Resource Fail"}},
        {"announces less than it sends",
         "announced-less.zip",
         TestRoute::Answer(200, body).Announce(body.size() - 1000),
         size,
         {"OnDownloadPackage Size Error: received " + std::to_string(size - 1000) + " bytes, expected " +
              std::to_string(size),
          "EngineLauncherRes: Update Resource Fail"}},
        // A chunked body is read whole whatever Content-Length stands beside it: the whole
        // package the version list promised arrives, and only the announced length tells.
        {"chunked, announces more than it sends",
         "chunked-more.zip",
         TestRoute::Answer(200, body).Chunked().Announce(body.size() + 1000),
         size,
         {"OnDownloadPackage Size Error: received " + std::to_string(size) + " bytes, expected " +
              std::to_string(size + 1000),
          "EngineLauncherRes: Update Resource Fail"}},
        {"chunked, announces less than it sends",
         "chunked-less.zip",
         TestRoute::Answer(200, body).Chunked().Announce(body.size() - 1000),
         size,
         {"OnDownloadPackage Size Error: received " + std::to_string(size) + " bytes, expected " +
              std::to_string(size - 1000),
          "EngineLauncherRes: Update Resource Fail"}},
        {"status 500",
         "broken.zip",
         TestRoute::Answer(500, "no"),
         size,
         {"OnDownloadPackage Connect Error Internal Server Error ",
          "EngineLauncherRes: Update Resource Fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.route) server->SetRoute(PackageRoute(c.package), *c.route);
        Analytics::AnalyticsClient::Instance().ClearCalls();
        log.Clear();
        peer().OnNewVersionCheckUpdate(1005, c.package, c.listedSize);
        ASSERT_TRUE(StepUntilUpdateEnds());
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        EXPECT_EQ(server->Hits(PackageRoute(c.package)), 1);
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(Funnel(), (Strings{"7", "6"}));
        EXPECT_FALSE(fs::exists(UpdateDir() / c.package));
        EXPECT_EQ(Tree(VersionDir()), oldTree);
        EXPECT_EQ(launcher().GetResVersion(), 1004);
        if (peer().nResFailCount() != 0) {
            EXPECT_EQ(scene.lblTip->text(), "Update failed");
        }
        launcher().HideTip();
    }
}

// Why the announced length is compared with the bytes on disk only where a chunked body carries
// a Content-Length beside it: a plain body is held to its Content-Length by the network layer.
TEST_F(ReadyUpdateRoadTest, TheNetworkLayerHoldsAPlainBodyToItsContentLength) {
    const std::string body = RandomBytes(20 * 1024);
    struct Case {
        const char* name;
        TestRoute route;
        bool answered;
        size_t received;
        std::string announced;
        std::string failure;
    };
    const Case cases[] = {
        {"announces more", TestRoute::Answer(200, body).Announce(body.size() + 1000), false, 0, "",
         "transfer closed with 1000 bytes remaining to read"},
        {"announces less", TestRoute::Answer(200, body).Announce(body.size() - 1000), true,
         body.size() - 1000, std::to_string(body.size() - 1000), ""},
        {"chunked, announces more", TestRoute::Answer(200, body).Chunked().Announce(body.size() + 1000), true,
         body.size(), std::to_string(body.size() + 1000), ""},
        {"chunked, announces less", TestRoute::Answer(200, body).Chunked().Announce(body.size() - 1000), true,
         body.size(), std::to_string(body.size() - 1000), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->SetRoute("/framing", c.route);
        bool finished = false;
        bool answered = false;
        size_t received = 0;
        std::optional<std::string> announced;
        auto request =
            Net::HTTPRequest::Create(server->Url("/framing"), [&](Net::HTTPRequest&, Net::HTTPResponse* r) {
                finished = true;
                answered = r != nullptr;
                if (r == nullptr) return;
                received = r->Data().size();
                announced = r->GetFirstHeaderValue("Content-Length");
            });
        request->Send();
        ASSERT_TRUE(TestSupport::StepUntil([&] { return finished; }));
        EXPECT_EQ(answered, c.answered);
        if (c.answered) {
            EXPECT_EQ(received, c.received);
            EXPECT_EQ(announced, c.announced);
        } else {
            EXPECT_EQ(request->State(), Net::HTTPRequest::States::Error);
            EXPECT_EQ(request->Exception(), c.failure);
        }
    }
}

// Holds the process's file-size limit for its lifetime, as a full disk would stop the writes.
class FileSizeLimit {
public:
    // The limit holds for the whole process, log and test output files included, so an object of
    // this class should live only as long as the writes it is meant to stop.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit
        // fails with EFBIG, which the launcher can report.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        // Changes only the soft limit. The hard limit stays, so the destructor may raise the soft
        // one again without special rights.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes first and the signal handler second. The other way round, a write between
        // the two calls could still meet the limit with the default handler back in place and end
        // the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    // A copy would restore the saved limit and handler a second time, possibly while another limit
    // is meant to be in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

TEST_F(ReadyUpdateRoadTest, AFragmentThatCannotBeWrittenAbortsTheDownloadOnce) {
    StartParked();
    const std::string body = RandomBytes(3 * kMiB);
    server->SetRoute(PackageRoute("res_1005.zip"), TestRoute::Answer(200, body));
    {
        // 1.5 MiB lets the first 1 MiB fragment through and stops the second, which would bring
        // the file to 2 MiB. The block lifts the limit as soon as the failure is seen, before the
        // checks produce output.
        const FileSizeLimit limit(kMiB + kMiB / 2);
        peer().OnNewVersionCheckUpdate(1005, "res_1005.zip", static_cast<int>(body.size()));
        ASSERT_TRUE(StepUntilUpdateFails());
    }
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    // Extra frames give a second abort the time to appear. The exact error list, the single "6"
    // and the counter of 1 below would each show it.
    RunFrames(5);
    // "File too large" is the system's text for EFBIG, the error a write gets beyond the file-size
    // limit.
    EXPECT_EQ(Errors(), (Strings{"OnDownloadPackage Write Error File too large",
                                 "EngineLauncherRes: Update Resource Fail"}));
    EXPECT_EQ(Funnel(), (Strings{"7", "6"}));
    // Only the fragment that was written is counted, not the one that failed.
    EXPECT_EQ(peer().Fragments(), 1);
    EXPECT_EQ(peer().nResFailCount(), 1);
    EXPECT_FALSE(fs::exists(UpdateDir() / "res_1005.zip"));
    EXPECT_EQ(scene.lblTip->text(), "Update failed");
}

TEST_F(ReadyUpdateRoadTest, APackageTheSignedUnpackRefusesWritesNothingIntoTheVersionFolder) {
    WriteOldVersionFolder();
    StartParked();
    WriteFile(root / "outside" / "keep.txt", "outside");
    const auto oldTree = Tree(VersionDir());
    const auto outsideTree = Tree(root / "outside");
    const Tools::Ed25519Signer otherKey = Tools::Ed25519Signer::Generate();
    const std::string updateVer = "1.2.3,1005";

    auto signedPackage = [&](const std::string& filesJson, const Tools::Ed25519Signer& signer) {
        const std::string manifest = "{\"resourceVersion\":1005,\"files\":[" + filesJson + "]}";
        TestPackage made;
        made.File("manifest.json", manifest).File("manifest.sig", Sign(manifest, signer));
        return made;
    };
    const std::string updateVerEntry = ManifestEntry("Update.ver", updateVer);
    const std::string escape = "../../outside/x";
    const std::string absolute = (root / "outside" / "abs").string();
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        bool withKey;
        int code;
    };
    const Case cases[] = {
        {"an entry with ..",
         [&](const fs::path& p) {
             signedPackage(updateVerEntry + "," + ManifestEntry(escape, "x"), key)
                 .File("Update.ver", updateVer)
                 .File(escape, "x")
                 .WriteTo(p);
         },
         true, -6},
        {"an absolute entry",
         [&](const fs::path& p) {
             signedPackage(updateVerEntry + "," + ManifestEntry(absolute, "x"), key)
                 .File("Update.ver", updateVer)
                 .File(absolute, "x")
                 .WriteTo(p);
         },
         true, -5},
        {"a link entry",
         [&](const fs::path& p) {
             const std::string target = (root / "outside").string();
             signedPackage(updateVerEntry + "," + ManifestEntry("Data", target), key)
                 .File("Update.ver", updateVer)
                 .Link("Data", target)
                 .WriteTo(p);
         },
         true, -9},
        {"a bomb that lies about its size",
         [&](const fs::path& p) {
             const std::string small(64, '\0');
             signedPackage(updateVerEntry + "," + ManifestEntry("bomb", small), key)
                 .File("Update.ver", updateVer)
                 .Deflated("bomb", std::string(8 * kMiB, '\0'))
                 .WriteTo(p);
             TestPackage::SetDeclaredSize(p, "bomb", 64);
         },
         true, -15},
        {"a tampered file",
         [&](const fs::path& p) {
             signedPackage(updateVerEntry, key).File("Update.ver", updateVer).WriteTo(p);
             TestPackage::FlipDataBit(p, "Update.ver");
         },
         true, -17},
        {"signed with another key",
         [&](const fs::path& p) {
             signedPackage(updateVerEntry, otherKey).File("Update.ver", updateVer).WriteTo(p);
         },
         true, -23},
        {"no signature at all",
         [&](const fs::path& p) { TestPackage().File("Update.ver", updateVer).WriteTo(p); }, true, -22},
        {"no key configured",
         [&](const fs::path& p) {
             signedPackage(updateVerEntry, key).File("Update.ver", updateVer).WriteTo(p);
         },
         false, -21},
        {"a manifest of another form",
         [&](const fs::path& p) {
             const std::string manifest = "{\"resourceVersion\":\"1005\",\"files\":[" + updateVerEntry + "]}";
             TestPackage()
                 .File("manifest.json", manifest)
                 .File("manifest.sig", Sign(manifest, key))
                 .File("Update.ver", updateVer)
                 .WriteTo(p);
         },
         true, -24},
        {"an entry the manifest does not list",
         [&](const fs::path& p) {
             signedPackage(updateVerEntry, key).File("Update.ver", updateVer).File("extra.bin", "x").WriteTo(p);
         },
         true, -25},
        {"a file whose hash differs from the manifest's",
         [&](const fs::path& p) {
             signedPackage(updateVerEntry + "," + ManifestEntry("Data/a.bin", "right"), key)
                 .File("Update.ver", updateVer)
                 .File("Data/a.bin", "wrong")
                 .WriteTo(p);
         },
         true, -26},
        // The package verifies but brings no Update.ver: the staged folder keeps the installed
        // version's, below the newest.
        {"no Update.ver in the package",
         [&](const fs::path& p) {
             signedPackage(ManifestEntry("Data/a.bin", "new"), key).File("Data/a.bin", "new").WriteTo(p);
         },
         true, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOldVersionFolder();
        launcher().InitAndCheckResVersion();
        ASSERT_EQ(launcher().GetResVersion(), 1004);
        UsePackageKey(c.withKey ? key.PublicKeyBase64() : std::string());
        fs::create_directories(UpdateDir());
        c.write(PackagePath("pkg.zip"));
        Analytics::AnalyticsClient::Instance().ClearCalls();
        log.Clear();
        launcher().RunCompressPackage(1005, PackagePath("pkg.zip"));
        // Frame by frame, the version folder is untouched.
        ASSERT_TRUE(RunUntil(
            [&] {
                if (UnpackEnded()) return true;
                EXPECT_EQ(Tree(VersionDir()), oldTree);
                return false;
            },
            20));
        const std::string code = std::to_string(c.code);
        EXPECT_EQ(Funnel(), (Strings{"8", "9:" + code}));
        EXPECT_EQ(scene.lblTip->text(), "Unpack failed (" + code + ")");
        Strings errors{"EngineLauncherRes: Compress Resource Fail By Code " + code};
        if (!c.withKey) {
            errors.insert(
                errors.begin(),
                "OnUnCompressPackage: every update package is refused because no package-signing public "
                "key is configured");
        }
        EXPECT_EQ(Errors(), errors);
        EXPECT_EQ(launcher().UpdateState().step, UpdateRoad::Step::Failed);
        EXPECT_EQ(launcher().UpdateState().failureCode, c.code);
        // A refused newer package never costs the installed version.
        EXPECT_EQ(Tree(VersionDir()), oldTree);
        EXPECT_EQ(launcher().GetResVersion(), 1004);
        EXPECT_EQ(Tree(root / "outside"), outsideTree);
        EXPECT_FALSE(fs::exists(StagingDir()));
        EXPECT_FALSE(fs::exists(UpdateDir()));
        EXPECT_FALSE(fs::exists(persistentDataPath / "x"));
        launcher().HideTip();
    }
}

}  // namespace
