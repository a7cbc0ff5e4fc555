// The host's first scene, driven on the virtual clock with the scripted Java side: laid out so
// that the splash and the launcher find every object they use, what the player sees read back
// from it, tips answered as --auto answers them, and the bar following the percent.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineLauncher/ready.h"
#include "Host/FirstScene.h"
#include "Host/LauncherView.h"
#include "Host/TipAnswerer.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/UIKit/Texture.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UITexture.h"
#include "tests/EngineLauncher/ReadyUpdatePeer.h"
#include "tests/support/LauncherHarness.h"

namespace {

class FirstSceneTest : public TestSupport::LauncherHarness {
protected:
    FirstSceneTest() {
        WriteResource("UIString.txt",
                      "Yes_3=Yes\nQuit_3=Quit\nUpdateResFail_3=Update "
                      "failed\nUpdateResDownSync_3=Downloading {0:F1}%\n");
        WriteResource("Version.txt", "ResVersion=1003\n");
        utilInterface->SetPlatform(ready::PLATFORM_CODE_GENERAL);
        utilInterface->AnswerInitSDK(true);
        // A 300 x 150 PNG header stands for the logo's image.
        const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                          'I',  'H', 'D', 'R', 0,    0,    1,    44,   0, 0, 0, 150};
        std::filesystem::create_directories(root / "images");
        std::ofstream(root / "images/logo.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(header), 24);
        Host::FirstScene::Register((root / "images").string());
        // The app carries the sample game, so the general build's road ends in the hand-over.
        for (const char* name : {"tp1.bin", "eg1.bin"}) {
            std::ifstream in(std::filesystem::path(GAME_PACKAGE_DIR) / name, std::ios::binary);
            WriteStreamingAsset(
                std::string("android/clr/") + name,
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }

    void TearDown() override {
        if (ready* component = launcher()) component->HideUILoading();
        LauncherHarness::TearDown();
    }

    ready* launcher() {
        for (Engine::GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
            if (object->IsAlive() && object->GetComponent<ready>() != nullptr)
                return object->GetComponent<ready>();
        }
        return nullptr;
    }

    // Loads the scene and plays the splash until the launcher has started.
    void StartLauncher() {
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow(std::string(Host::FirstScene::kName)));
        ASSERT_TRUE(RunUntil(
            [&] { return launcher() != nullptr && launcher()->gameObject()->activeInHierarchy(); }, 1000));
        RunFrames(2);
    }

    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : log.Entries()) {
            if (entry.type == Engine::LogType::Error || entry.type == Engine::LogType::Exception) {
                lines.push_back(entry.message);
            }
        }
        return lines;
    }
};

TEST_F(FirstSceneTest, TheSplashAndTheLauncherFindEverythingTheyUse) {
    StartLauncher();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    ready* r = launcher();
    ASSERT_NE(r, nullptr);
    // The kit's shader hook answers the three UI shaders from the scene.
    EXPECT_EQ(UIRoot::FindShader("Unlit/Text"), r->shaderUnlitText);
    EXPECT_EQ(UIRoot::FindShader("Hidden/Unlit/Text 1"), r->shaderUnlitText1);
    EXPECT_EQ(UIRoot::FindShader("Unlit/Transparent Colored"), r->shaderUnlitTransparentColored);
    ASSERT_EQ(UIRoot::list().size(), 1u);
    EXPECT_EQ(UIRoot::list()[0]->manualWidth, Host::FirstScene::kDesignWidth);
    EXPECT_EQ(UIRoot::list()[0]->manualHeight, Host::FirstScene::kDesignHeight);
    // The logo's size comes from its image; the others keep theirs.
    ASSERT_NE(r->imgLogo->mainTexture(), nullptr);
    EXPECT_EQ(r->imgLogo->mainTexture()->width(), 300);
    EXPECT_EQ(r->imgLogo->mainTexture()->height(), 150);
    auto* background =
        r->gameObject()->transform()->Find("Background")->gameObject()->GetComponent<UITexture>();
    EXPECT_EQ(background->mainTexture()->name(), "background");
    EXPECT_EQ(background->mainTexture()->width(), 1280);
}

TEST_F(FirstSceneTest, ATipIsReadBackAndAnsweredWithItsFirstButtonAfterAFrame) {
    StartLauncher();
    ready* r = launcher();
    ASSERT_NE(r, nullptr);
    int ok = 0;
    int cancel = 0;
    r->ShowDoubleTipWindows(
        "Update failed", "Yes", "Quit", [&] { ++ok; }, [&] { ++cancel; });

    Host::LauncherView view = Host::LauncherView::Of(*r);
    EXPECT_TRUE(view.tipShown);
    EXPECT_EQ(view.TipLine(), "Update failed [Yes] [Quit]");
    Host::TipAnswerer answerer;
    // The frame it appears in: not yet.
    EXPECT_FALSE(answerer.Watch(view));
    Step();
    EXPECT_TRUE(answerer.Watch(Host::LauncherView::Of(*r)));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);
    // The pressed button's pulse plays out.
    EXPECT_TRUE(RunUntil([] { return Engine::RoutineScheduler::Instance().RunningCount() == 0; }, 600));
}

TEST_F(FirstSceneTest, TheBarFollowsThePercentLabelAndTheDownload) {
    StartLauncher();
    ready* r = launcher();
    ASSERT_NE(r, nullptr);
    auto* fill = r->gameObject()->transform()->Find("Bar/BarFill")->gameObject()->GetComponent<UITexture>();
    r->ShowUILoading(2);
    r->ForceHideLoading();
    r->goLoading->SetActive(true);
    r->goLoadingprogress->SetActive(true);
    const struct {
        float value;
        int width;
    } cases[] = {{0.5f, 400}, {0.125f, 100}, {1.0f, 800}};
    for (const auto& c : cases) {
        r->SetReadyProgressValue(Engine::FormatArg(c.value));
        Step();
        EXPECT_TRUE(fill->gameObject()->activeInHierarchy());
        EXPECT_EQ(fill->width(), c.width) << c.value;
        EXPECT_EQ(Host::LauncherView::Of(*r).progress, ready::ProgressText(c.value));
    }
    // The download hides the loading screen and shows its percent in the step text.
    r->HideUILoading();
    ReadyUpdatePeer(*r).ReportDownload(75, 100);
    Step();
    EXPECT_EQ(r->lblLoadingTip->text(), "Downloading 75.0%");
    Host::LauncherView view = Host::LauncherView::Of(*r);
    EXPECT_FALSE(view.progress);
    ASSERT_TRUE(view.downloadPercent);
    EXPECT_DOUBLE_EQ(*view.downloadPercent, 75.0);
    EXPECT_TRUE(fill->gameObject()->activeInHierarchy());
    EXPECT_EQ(fill->width(), 600);
    // The download over and nothing to show: no bar.
    ReadyUpdatePeer(*r).EndDownload();
    r->HideTipStep();
    Step();
    EXPECT_FALSE(fill->gameObject()->activeInHierarchy());
}

}  // namespace
