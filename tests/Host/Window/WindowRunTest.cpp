// The host program in its window, under a private X server: the boot flow runs against a
// configuration and content host on loopback, off Wi-Fi so the size prompt shows, through the
// download and signed unpack of a newer resource version, to the game's hand-over; screenshots
// taken at the size prompt, at half the download and at the hand-over are read back pixel by
// pixel.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "tests/Host/HostFolder.h"
#include "tests/Host/HostProcess.h"
#include "tests/Host/Window/Picture.h"
#include "tests/Host/Window/SceneImages.h"
#include "tests/Host/Window/XvfbServer.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace {

using TestSupport::Picture;
using TestSupport::Rgb;

using TestSupport::HostFolder;
using TestSupport::HostProcess;
using TestSupport::TestRoute;


// The scene's images, each one flat colour, so every widget can be told apart on screen.
using namespace TestSupport::SceneColours;
constexpr Rgb kWhite{255, 255, 255};
// The background seen around an open tip, through the veil that dims the screen behind it.
constexpr Rgb kDimmedBackground{21, 21, 21};

class WindowRunTest : public ::testing::Test {
protected:
    // The package carries the new version file and a file of incompressible bytes, so that it
    // downloads in several fragments and the bar passes through the middle.
    static constexpr size_t kFillerSize = 3 * 1024 * 1024;

    static void RunTool(const std::string& arguments) {
        const std::string command =
            std::string(LAUNCHER_TEST_PACKAGE_TOOL) + " " + arguments + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static std::string ReadAll(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Makes the signing key pair and the signed package of version 1004; its bytes.
    std::string MakePackage() {
        const std::filesystem::path keys = folder.root / "keys";
        const std::filesystem::path stage = folder.root / "stage";
        std::filesystem::create_directories(keys);
        std::filesystem::create_directories(stage);
        RunTool("keygen " + (keys / "package.key").string() + " " + (keys / "package.pub").string());
        std::string publicKey = ReadAll(keys / "package.pub");
        while (!publicKey.empty() && std::isspace(static_cast<unsigned char>(publicKey.back())))
            publicKey.pop_back();
        folder.settings["packagePublicKey"] = publicKey;
        std::ofstream(stage / "Update.ver") << HostFolder::kAppVersion << ",1004";
        std::mt19937 random(7);
        std::string filler(kFillerSize, '\0');
        for (char& c : filler) c = static_cast<char>(random());
        std::ofstream(stage / "filler.bin", std::ios::binary) << filler;
        const std::filesystem::path package = folder.root / "1003_1004.zip";
        RunTool("pack " + (keys / "package.key").string() + " 1004 " + package.string() + " " +
                stage.string());
        return ReadAll(package);
    }

    void SetUp() override {
        if (!TestSupport::XvfbServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        std::string problem;
        ASSERT_TRUE(xvfb.Start(&problem)) << problem;

        certificates = TestSupport::TestCertificates::Create(folder.root / "certs");
        server = std::make_unique<TestSupport::TestHttpsServer>(certificates);
        folder.PackSampleGame();
        const std::filesystem::path images = folder.root / "images";
        TestSupport::SceneImages::Write(images);
        folder.settings["folders"]["images"] = images.string();
        folder.settings["app"]["platform"] = 700;
        folder.settings["app"]["reachability"] = "carrier";
        folder.settings["urls"] = {{"conf", server->Url("/clientCfg/{0}")},
                                   {"confChannel", server->Url("/clientCfg/{0}{1}")},
                                   {"update", server->Url("/Res")}};
        folder.settings["caBundle"] = certificates.caFile.string();

        server->SetRoute("/clientCfg/700huawei",
                         TestRoute::Answer(200, R"({"code":0,"ip":"10.1.2.3","cfg":{"ServerInfo":"s1"}})"));
        server->SetRoute("/Res/android/1.2.3/MaxResVersion.txt", TestRoute::Answer(200, "x,1004"));
        const std::string package = MakePackage();
        server->SetRoute(
            "/Res/android/1.2.3/1004/ResVersion1004.xml",
            TestRoute::Answer(200, R"(<ResVersion><AppName><p id="1003" name="1003_1004.zip" size=")" +
                                       std::to_string(package.size()) + R"("/></AppName></ResVersion>)"));
        // Paced over about a second, as a real network would bring it: on loopback the whole
        // package would arrive between two frames, and the half-way shot would never be due.
        server->SetRoute("/Res/android/1.2.3/1004/1003_1004.zip",
                         TestRoute::Answer(200, package).Trickle(20, std::max<size_t>(1, package.size() / 50)));
    }

    void TearDown() override { xvfb.Stop(); }

    TestSupport::XvfbServer xvfb;
    HostFolder folder;
    TestSupport::TestCertificates certificates;
    std::unique_ptr<TestSupport::TestHttpsServer> server;
};

TEST_F(WindowRunTest, ScreenshotsShowTheSizePromptTheLoadingBarAndTheHandOver) {
    const std::filesystem::path settings = folder.WriteSettings();
    const std::filesystem::path tipShot = folder.root / "tip.png";
    const std::filesystem::path downloadShot = folder.root / "download-50.png";
    const std::filesystem::path handOverShot = folder.root / "hand-over.png";

    HostProcess::Result run = HostProcess::Run(
        {"--settings", settings.string(), "--auto", "--screenshot-on", "tip=" + tipShot.string(),
         "--screenshot-on", "download-50=" + downloadShot.string(), "--screenshot-on",
         "hand-over=" + handOverShot.string()},
        folder.root);

    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The run had its window: nothing says it fell back to headless, and no visible text was
    // printed as the headless run prints it.
    EXPECT_EQ(run.err.find("running headless"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("\ntip: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nhand-over: resVersion=1004 platform=702 launch="), std::string::npos)
        << run.out;

    // The size prompt: the tip window's panel in the middle of the window, its text drawn on it
    // in white, and its buttons; around it the screen is dimmed.
    {
        Picture tip(tipShot);
        ASSERT_TRUE(tip.loaded()) << run.out << run.err;
        ASSERT_EQ(tip.width(), 1280);
        ASSERT_EQ(tip.height(), 720);
        EXPECT_EQ(tip.At(330, 190), kPanel);
        EXPECT_EQ(tip.At(950, 530), kPanel);
        EXPECT_EQ(tip.At(310, 190), kDimmedBackground);
        EXPECT_EQ(tip.At(970, 530), kDimmedBackground);
        EXPECT_GT(tip.Count(350, 210, 930, 430, kWhite), 100) << "no text on the tip";
        EXPECT_GT(tip.Count(320, 448, 960, 512, kButton), 1000) << "no button on the tip";
    }

    // Half the download: the bar's fill starts at its left edge and covers at least half of it
    // (the shot is taken in the first frame whose percent is 50 or more); fill and rest are the
    // bar's whole 800 pixels, and the step text with the percent is drawn above the bar.
    {
        Picture download(downloadShot);
        ASSERT_TRUE(download.loaded()) << run.out << run.err;
        const int row = 360 + 240;
        const int filled = download.Count(0, row, 1280, row + 1, kBarFill);
        const int rest = download.Count(0, row, 1280, row + 1, kBar);
        EXPECT_EQ(filled + rest, 800);
        EXPECT_GE(filled, 400);
        EXPECT_LE(filled, 800);
        EXPECT_EQ(download.At(240, row), kBarFill);
        EXPECT_EQ(download.At(239, row), kBackground);
        EXPECT_GT(download.Count(190, 530, 1090, 570, kWhite), 50) << "no step text above the bar";
    }

    // The hand-over's frame is a whole window's picture as well.
    Picture handOver(handOverShot);
    ASSERT_TRUE(handOver.loaded()) << run.out << run.err;
    EXPECT_EQ(handOver.width(), 1280);
    EXPECT_EQ(handOver.height(), 720);
}

}  // namespace
