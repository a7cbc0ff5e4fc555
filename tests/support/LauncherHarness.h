#pragma once

// The fixture every test above the engine uses. On top of EngineTestBase (a clean engine on the
// virtual clock, frame stepping, a capturing log) it gives each test:
//   - the scripted Java side (`java`) with the three classes the system calls (`sdkWrapper`,
//     `utilInterface`, `androidBuild`); `java->LiveHandleCount()` must be 0 when a caller has
//     released every handle;
//   - fresh temporary persistent-data, streaming-assets and resources folders, configured as
//     the application's facts (an Android device on a local-area network by default);
//   - a recording URL opener (`openedUrls`);
//   - a reset of every process-wide state before and after the test (EngineTestBase), and a
//     failure when the test leaves a Java handle unreleased (allow it with
//     `AllowLeftovers(Leftover::JavaHandles)`).
//
//   class SplashTest : public TestSupport::LauncherHarness {};
//   TEST_F(SplashTest, ...) { WriteResource("UIString.txt", "..."); RunFor(2.5); ... }

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/Java/InProcessJavaBackend.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/Java/AndroidBuildStub.h"
#include "tests/support/Java/MossbrewSdkInterfaceStub.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"

namespace TestSupport {

class LauncherHarness : public EngineTestBase {
protected:
    LauncherHarness();
    void TearDown() override;

    // Re-applies the application facts after a test changed `settings`.
    void ApplySettings();

    // Writes a file below one of the folders (sub-folders are created).
    void WriteResource(const std::string& relativePath, const std::string& contents) const;
    void WriteStreamingAsset(const std::string& relativePath, const std::string& contents) const;
    void WritePersistent(const std::string& relativePath, const std::string& contents) const;
    std::string ReadPersistent(const std::string& relativePath) const;

    std::filesystem::path root;
    std::filesystem::path persistentDataPath;
    std::filesystem::path streamingAssetsPath;
    std::filesystem::path resourcesPath;
    Engine::ApplicationSettings settings;

    std::shared_ptr<Java::InProcessJavaBackend> java;
    std::unique_ptr<Java::VelkinSdkWrapperStub> sdkWrapper;
    std::unique_ptr<Java::MossbrewSdkInterfaceStub> utilInterface;
    std::unique_ptr<Java::AndroidBuildStub> androidBuild;

    std::shared_ptr<std::vector<std::string>> openedUrls = std::make_shared<std::vector<std::string>>();
};

}  // namespace TestSupport
