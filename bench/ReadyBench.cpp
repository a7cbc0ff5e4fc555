// Cost of one player frame with the launcher idle (its scene built, the start-up routine over,
// no window, bar or pulse running; the goal is under 20 µs of CPU for such a frame), and while
// its configuration request is in flight to a loopback server that does not answer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Java/InProcessJavaBackend.h"
#include "Platform/Net/NetSettings.h"
#include "tests/support/Java/MossbrewSdkInterfaceStub.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"
#include "tests/support/ProcessState.h"

namespace {

UIButton* MakeButton(const char* name, Engine::GameObject* parent) {
    auto* object = Engine::GameObject::Create(name, parent);
    Engine::GameObject::Create("txt", object)->AddComponent<UILabel>();
    return object->AddComponent<UIButton>();
}

// The launcher root as the app lays it out, over a temporary data folder of its own.
void BuildLauncher(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "res");
    std::filesystem::create_directories(folder / "data");
    Engine::ApplicationSettings settings = Engine::Application::settings();
    settings.version = "1.2.3";
    settings.persistentDataPath = (folder / "data").string();
    settings.resourcesPath = (folder / "res").string();
    Engine::Application::Configure(settings);

    auto* root = Engine::GameObject::Create("Launcher");
    root->SetActive(false);
    auto* r = root->AddComponent<ready>();
    auto* tip = Engine::GameObject::Create("Tip", root);
    r->goTip = tip;
    r->lblTip = Engine::GameObject::Create("lblTip", tip)->AddComponent<UILabel>();
    r->btnTipConfirm = MakeButton("btnTipConfirm", tip);
    r->btnTipYES = MakeButton("btnTipYES", tip);
    r->btnTipNO = MakeButton("btnTipNO", tip);
    auto* loading = Engine::GameObject::Create("Loading", root);
    r->goLoading = loading;
    r->goLoadingprogress = Engine::GameObject::Create("Progress", loading);
    r->goLoadingprogress->AddComponent<UILabel>();
    r->lblLoadingTip = Engine::GameObject::Create("lblLoadingTip", loading)->AddComponent<UILabel>();
    r->lblApp = Engine::GameObject::Create("lblApp", root)->AddComponent<UILabel>();
    r->lblVersion = Engine::GameObject::Create("lblVersion", root)->AddComponent<UILabel>();
    r->imgLogo = Engine::GameObject::Create("imgLogo", root)->AddComponent<UITexture>();
    r->goMaintain = Engine::GameObject::Create("Maintain", root);
    r->goLoginBox = Engine::GameObject::Create("LoginBox", root);
    root->SetActive(true);
}

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("launcher-bench-" + std::to_string(::getpid()));
}

// The Java side answers the platform code: the general build fetches no configuration.
struct JavaSide {
    explicit JavaSide(int platform)
        : backend(Java::InProcessJavaBackend::Install()), util(*backend), sdk(*backend) {
        util.SetPlatform(platform);
        sdk.SetDistro("huawei");
    }
    std::shared_ptr<Java::InProcessJavaBackend> backend;
    Java::MossbrewSdkInterfaceStub util;
    Java::VelkinSdkWrapperStub sdk;
};

// Builds the launcher on a Java side that answers `platform`, runs the start frame and the next
// (the start-up routine to its end), then measures one frame at a time.
void MeasureLauncherFrames(benchmark::State& state, const std::filesystem::path& folder, int platform) {
    JavaSide java(platform);
    BuildLauncher(folder);
    Engine::Player& player = Engine::Player::Instance();
    player.Step(1.0 / 60);
    player.Step(1.0 / 60);
    for (auto _ : state) player.Step(1.0 / 60);
    TestSupport::ResetProcessState();
}

void BM_LauncherIdleFrame(benchmark::State& state) {
    TestSupport::ResetProcessState();
    const std::filesystem::path folder = BenchFolder();
    MeasureLauncherFrames(state, folder, ready::PLATFORM_CODE_GENERAL);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LauncherIdleFrame);

void BM_LauncherFrameWithRequestInFlight(benchmark::State& state) {
    TestSupport::ResetProcessState();
    const std::filesystem::path folder = BenchFolder();
    {
        const auto certificates = TestSupport::TestCertificates::Create(folder / "certs");
        // The configuration host takes the request and never answers.
        TestSupport::TestHttpsServer server(certificates);
        server.SetRoute("/clientCfg/700huawei", TestSupport::TestRoute::Silent());
        LauncherSettings settings;
        settings.caBundlePath = certificates.caFile.string();
        settings.confUrl = server.Url("/clientCfg/{0}");
        settings.confChannelUrl = server.Url("/clientCfg/{0}{1}");
        settings.updateUrl = server.Url("/Res");
        LauncherSettings::Install(settings);
        MeasureLauncherFrames(state, folder, ready::PLATFORM_CODE_VELKIN);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LauncherFrameWithRequestInFlight);

}  // namespace
