/*
 * Gives each test a launcher world of its own: a temporary folder tree, application settings that
 * point into it, a fixed time zone and a fake Java side. The constructor builds these in
 * dependency order, folders before settings and the Java backend before the stubs that use it.
 * TearDown resets the engine first, then counts surviving Java handles, and only then dismantles
 * the stubs, the backend and the folders. The write and read helpers work on the same three
 * folders that the settings name.
 */
#include "tests/support/LauncherHarness.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Platform/Engine/TimeZoneSetting.h"

namespace TestSupport {

namespace {

// The process id separates test processes running at the same time, and the counter separates
// fixtures within one process: process 4242 gets launcher-test-4242-0, then launcher-test-4242-1.
std::filesystem::path MakeTempRoot() {
    static std::atomic<int> counter{0};
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("launcher-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // The system reuses process ids, so a folder of the same name may remain from an earlier run
    // that ended before its cleanup.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line endings exactly as the test wrote them, and truncation makes a second
    // write to the same path replace the first.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

}  // namespace

LauncherHarness::LauncherHarness() {
    root = MakeTempRoot();
    persistentDataPath = root / "persistent";
    streamingAssetsPath = root / "streaming";
    resourcesPath = root / "resources";
    for (const auto& folder : {persistentDataPath, streamingAssetsPath, resourcesPath}) {
        std::filesystem::create_directories(folder);
    }
    settings.platform = Engine::RuntimePlatform::Android;
    settings.internetReachability = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    settings.persistentDataPath = persistentDataPath.string();
    settings.streamingAssetsPath = streamingAssetsPath.string();
    settings.resourcesPath = resourcesPath.string();
    // Runs once every field above is filled, because the engine is configured from the settings as
    // they stand at this call.
    ApplySettings();
    // The zone is fixed so that local-time tests never depend on the machine.
    Engine::TimeZoneSetting::UseFixedOffset(8 * 60);

    java = Java::InProcessJavaBackend::Install();
    sdkWrapper = std::make_unique<Java::VelkinSdkWrapperStub>(*java);
    utilInterface = std::make_unique<Java::MossbrewSdkInterfaceStub>(*java);
    androidBuild = std::make_unique<Java::AndroidBuildStub>(*java);
}

void LauncherHarness::TearDown() {
    EngineTestBase::TearDown();
    // Handles are counted once the reset has let go of every owner (scene objects, the SDK's
    // cached class): one still live now was never released by anyone.
    LeftoverCheck::Report(leftoverCheck().JavaHandleLeftovers(java->LiveHandleCount()));
    // The stubs were built on a reference to the backend, so they go before the fixture gives up
    // its share of it.
    sdkWrapper.reset();
    utilInterface.reset();
    androidBuild.reset();
    java.reset();
    // With an error code the removal reports failure without throwing, so a file that cannot be
    // deleted does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void LauncherHarness::ApplySettings() {
    Engine::Application::Configure(settings);
    // The opener holds its own share of the list, so it stays valid however long the engine keeps
    // it. Applying the settings again reuses the same list, and URLs recorded earlier remain.
    auto urls = openedUrls;
    Engine::Application::SetUrlOpener([urls](const std::string& url) { urls->push_back(url); });
}

void LauncherHarness::WriteResource(const std::string& relativePath, const std::string& contents) const {
    WriteFile(resourcesPath / relativePath, contents);
}

void LauncherHarness::WriteStreamingAsset(const std::string& relativePath, const std::string& contents) const {
    WriteFile(streamingAssetsPath / relativePath, contents);
}

void LauncherHarness::WritePersistent(const std::string& relativePath, const std::string& contents) const {
    WriteFile(persistentDataPath / relativePath, contents);
}

// A file that is missing or cannot be opened reads as an empty string, the same result as an empty
// file.
std::string LauncherHarness::ReadPersistent(const std::string& relativePath) const {
    std::ifstream in(persistentDataPath / relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace TestSupport
