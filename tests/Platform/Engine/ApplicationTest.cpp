/*
 * Exercises the static application object: its configured facts, its URL opener and its quit flag.
 * This state belongs to the process and not to an instance, so a value set in one test would be
 * visible in the next. The fixture therefore resets it on both sides of a test. Log output is
 * collected by a `LogCapture`, which has to exist before the call whose messages are counted.
 */
#include "Platform/Engine/Application.h"

#include "Platform/Engine/Debug.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ProcessState.h"

namespace {

using Engine::Application;
using Engine::LogType;
using TestSupport::LogCapture;

class ApplicationTest : public ::testing::Test {
protected:
    // Resets before as well as after, so a test does not depend on what other suites in the same
    // process left behind.
    void SetUp() override { TestSupport::ResetProcessState(); }
    void TearDown() override { TestSupport::ResetProcessState(); }
};

TEST_F(ApplicationTest, ConfigureReplacesEveryFactAndResetRestoresDefaults) {
    Engine::ApplicationSettings settings;
    settings.version = "2.3.4";
    settings.engineVersion = "7.1.0";
    settings.platform = Engine::RuntimePlatform::Android;
    settings.systemLanguage = Engine::SystemLanguage::ChineseSimplified;
    settings.internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    settings.deviceModel = "Maker X1";
    settings.screenWidth = 1080;
    settings.screenHeight = 2400;
    settings.persistentDataPath = "/data/app/files";
    settings.streamingAssetsPath = "/data/app/assets";
    settings.resourcesPath = "/data/app/resources";
    Application::Configure(settings);

    EXPECT_EQ(Application::version(), "2.3.4");
    EXPECT_EQ(Application::engineVersion(), "7.1.0");
    // Compares the number and not the enumerator, so renumbering the enumeration would fail here.
    EXPECT_EQ(static_cast<int>(Application::platform()), 11);
    EXPECT_EQ(Engine::SystemLanguageName(Application::systemLanguage()), "ChineseSimplified");
    EXPECT_EQ(Application::internetReachability(), Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Application::deviceModel(), "Maker X1");
    EXPECT_EQ(Application::screenWidth(), 1080);
    EXPECT_EQ(Application::screenHeight(), 2400);
    EXPECT_EQ(Application::persistentDataPath(), "/data/app/files");
    EXPECT_EQ(Application::streamingAssetsPath(), "/data/app/assets");
    EXPECT_EQ(Application::resourcesPath(), "/data/app/resources");

    // The reset has to bring back built-in defaults, not merely empty values: the version returns
    // to "1.0.0" while the data path returns to an empty string.
    Application::ResetForTests();
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::platform(), Engine::RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(Application::persistentDataPath(), "");
}

TEST_F(ApplicationTest, OpenURLHandsTheUrlUnchangedToTheOpener) {
    // Spaces, quotes, shell characters, UTF-8 bytes and an empty string would each show a step
    // that escapes, splits, trims or filters the text.
    const std::vector<std::string> urls = {
        "https://x/?a=1;rm -rf ~&b=$(id)",
        "https://x/`touch /tmp/p`|cat 'q' \"r\" > s",
        "https://example.test/path with spaces/\xe4\xb8\xad\xe6\x96\x87?x=%20#frag",
        "",
    };
    std::vector<std::string> opened;
    // The lambda holds a reference to the local `opened`, so it must not be called once this test
    // body has ended.
    Application::SetUrlOpener([&opened](const std::string& url) { opened.push_back(url); });
    for (const std::string& url : urls) Application::OpenURL(url);
    EXPECT_EQ(opened, urls);
}

TEST_F(ApplicationTest, OpenerExceptionIsLoggedWithoutTheUrl) {
    LogCapture log;
    Application::SetUrlOpener([](const std::string&) { throw std::runtime_error("no handler"); });
    // An exception from the opener must stop inside `OpenURL` and become one log entry. The
    // message keeps the exception's text but not the URL, whose query may carry a token.
    EXPECT_NO_THROW(Application::OpenURL("https://x/?token=secret"));
    EXPECT_EQ(log.Count(LogType::Exception, "OpenURL failed: no handler"), 1);
    EXPECT_FALSE(log.AnyContains("secret"));
}

TEST_F(ApplicationTest, DesktopOpenerRefusesAUrlThatReadsAsAnOption) {
    LogCapture log;
    // No opener is installed here, so the built-in one handles the call. A command-line program
    // would take a leading '-' as an option, hence the refusal with one warning.
    Application::OpenURL("--help");
    EXPECT_EQ(log.Count(LogType::Warning, "refused a URL that begins with '-'"), 1);
}

TEST_F(ApplicationTest, QuitIsRecordedUntilReset) {
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    // `Quit` only records the request, since the test goes on running after it.
    EXPECT_TRUE(Application::IsQuitRequested());
    Application::ResetForTests();
    EXPECT_FALSE(Application::IsQuitRequested());
}

}  // namespace
