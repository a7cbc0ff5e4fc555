// The launcher component's waking, its start-up routine over the start frame and the next, the
// per-frame back key, and a second load of the first scene.

#include <stdexcept>

#include "Platform/Engine/Input.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/StreamingAssets/Reader.h"
#include "Platform/UIKit/UILabelMarquee.h"
#include "tests/EngineLauncher/ReadyHarness.h"

namespace {

class ReadyStartUpTest : public TestSupport::ReadyHarness {
protected:
    void SetUp() override {
        WriteResource("UIString.txt", "App = Version {0}\nYes_3=OK\nNo=Cancel\nQuitGame=Quit now?\n");
        WriteResource("Version.txt", "ResVersion=1003\n");
    }
};

TEST_F(ReadyStartUpTest, WakingHidesTheWindowsAndBindsTheButtons) {
    LoadLauncher();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_FALSE(scene.maintain->activeSelf());
    EXPECT_FALSE(scene.loginBox->activeSelf());
    EXPECT_FALSE(scene.enterGame->gameObject()->activeSelf());
    EXPECT_FALSE(scene.fixClient->gameObject()->activeSelf());
    // The scene's own handler on the enter button is gone: only the launcher's stays.
    ASSERT_EQ(scene.enterGame->onClick.size(), 1u);
    EXPECT_EQ(scene.enterGame->onClick[0].methodName(), "OnEnterGame");
    ASSERT_EQ(scene.fixClient->onClick.size(), 1u);
    EXPECT_EQ(scene.fixClient->onClick[0].methodName(), "OnFixClient");
    EXPECT_EQ(scene.confirm->onClick.at(0).methodName(), "OnBtnClickConfirm");
    EXPECT_EQ(scene.yes->onClick.at(0).methodName(), "OnBtnClickYES");
    EXPECT_EQ(scene.no->onClick.at(0).methodName(), "OnBtnClickNO");
    EXPECT_TRUE(Errors().empty());
    StartLauncher();
}

TEST_F(ReadyStartUpTest, MissingTipButtonsAreReportedOnceEachAtWake) {
    layout.tipButtons = false;
    LoadLauncher();
    EXPECT_EQ(Errors(), (std::vector<std::string>{"ready: the scene has no btnTipConfirm",
                                                  "ready: the scene has no btnTipYES",
                                                  "ready: the scene has no btnTipNO"}));
    // A tip still shows its text; the missing buttons are skipped, not reported again.
    launcher().ShowDoubleTipWindows("text", "a", "b", nullptr, nullptr);
    EXPECT_EQ(scene.lblTip->text(), "text");
    EXPECT_EQ(Errors().size(), 3u);
    Step();
    Step();
}

TEST_F(ReadyStartUpTest, StartFrameLoadsStringsLogoAndLabelsAndInstallsTheHooks) {
    Engine::PlayerPrefs::SetInt("languageIndex", 1);
    LoadLauncher();
    ReadyTestPeer::SetConfirmations(launcher(), true, true);
    EXPECT_FALSE(UIRoot::getShader());
    EXPECT_FALSE(UILabelMarquee::factory());
    Step();

    EXPECT_FALSE(ReadyTestPeer::IsConfirmMaintain(launcher()));
    EXPECT_FALSE(ReadyTestPeer::IsConfirmLoginBox(launcher()));
    EXPECT_EQ(ReadyTestPeer::languageIndex(launcher()), 3);
    EXPECT_EQ(launcher().GetStringByKey("Yes"), "OK");
    EXPECT_EQ(scene.logo->uvRect(), Rect(0, 0, 1, 0.5));
    EXPECT_EQ(launcher().GetResVersion(), 1003);
    EXPECT_EQ(scene.lblApp->text(), "Version 1.2.3.1003");
    EXPECT_EQ(scene.lblVersion->text(), "Version 1.2.3.1003");

    // Both hooks reach this component.
    Engine::Shader* text = Engine::Shader::Register("Unlit/Text");
    launcher().shaderUnlitText = text;
    ASSERT_TRUE(UIRoot::getShader());
    EXPECT_EQ(UIRoot::FindShader("Unlit/Text"), text);
    ASSERT_TRUE(UIButton::scaleTweenButtonFunction());
    UIButton::scaleTweenButtonFunction()(scene.confirm->transform());
    EXPECT_EQ(ReadyTestPeer::PressesRunning(launcher()), 1u);
    // Flow-mode labels can build their marquee.
    EXPECT_TRUE(UILabelMarquee::factory());

    // The reader's start waits for the next frame.
    EXPECT_FALSE(ReadyTestPeer::IsInitedStreamingAssets());
    RunFrames(20);
}

TEST_F(ReadyStartUpTest, NextFrameStartsTheReaderOnceThenEndsTheRoutineWithTheConfigurationFetch) {
    int starts = 0;
    ReadyTestPeer::StreamingAssetsInit() = [&starts] { ++starts; };
    // Without a loading screen the general build's road after the start-up keeps no routine on the
    // launcher, so the count below is the start-up routine's alone.
    layout.loading = false;
    LoadLauncher();
    Step();
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(&launcher()), 1u);
    Step();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(ReadyTestPeer::IsInitedStreamingAssets());
    // The routine's last act is the configuration fetch: it has ended after that one call.
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(&launcher()), 0u);
    RunFrames(3);
    EXPECT_EQ(starts, 1);
}

TEST_F(ReadyStartUpTest, AReaderThatFailsToStartIsLoggedAndNotTriedAgain) {
    int starts = 0;
    ReadyTestPeer::StreamingAssetsInit() = [&starts] {
        ++starts;
        throw std::runtime_error("no packed assets");
    };
    StartLauncher();
    EXPECT_TRUE(ReadyTestPeer::IsInitedStreamingAssets());
    // The exception level of the client log writes to the error channel (the game load that
    // follows finds no packed game and logs its own lines).
    const auto exceptions = Errors();
    ASSERT_FALSE(exceptions.empty());
    EXPECT_NE(exceptions[0].find("no packed assets"), std::string::npos);
    EXPECT_EQ(Count(exceptions, "no packed assets"), 1);
    LoadLauncher();
    Step();
    Step();
    EXPECT_EQ(starts, 1);
}

TEST_F(ReadyStartUpTest, TheReaderOpensTheAppsStreamingAssetsFolderOnTheSecondFrame) {
    WriteStreamingAsset("android/notes.txt", "game bytes");
    LoadLauncher();
    Step();
    EXPECT_FALSE(StreamingAssets::Reader::IsInitialized());
    Step();
    ASSERT_TRUE(StreamingAssets::Reader::IsInitialized());
    EXPECT_EQ(StreamingAssets::Reader::Read("android/notes.txt"),
              std::vector<uint8_t>({'g', 'a', 'm', 'e', ' ', 'b', 'y', 't', 'e', 's'}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ReadyStartUpTest, AMissingStreamingAssetsFolderIsLoggedOnceAndTheStartGoesOn) {
    settings.streamingAssetsPath = (root / "no-such-folder").string();
    ApplySettings();
    // Without a loading screen the general build's road after the start-up keeps no routine on the
    // launcher, so the count below is the start-up routine's alone.
    layout.loading = false;
    StartLauncher();
    EXPECT_TRUE(ReadyTestPeer::IsInitedStreamingAssets());
    EXPECT_FALSE(StreamingAssets::Reader::IsInitialized());
    // The routine went on to the configuration fetch and ended there.
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(&launcher()), 0u);
    // The game load that follows finds no packed game and logs its own lines.
    const std::string missing = "streaming assets: no folder or archive at " + (root / "no-such-folder").string();
    EXPECT_EQ(Count(Errors(), missing), 1);
    // A second load of the scene does not try again.
    LoadLauncher();
    Step();
    Step();
    EXPECT_EQ(Count(Errors(), missing), 1);
}

TEST_F(ReadyStartUpTest, SecondLoadOfTheSceneRebindsTheHooksAndSkipsTheReader) {
    int starts = 0;
    ReadyTestPeer::StreamingAssetsInit() = [&starts] { ++starts; };
    StartLauncher();
    Engine::WeakRef<ready> first = scene.component;

    LoadLauncher();
    EXPECT_FALSE(first);
    // The first component is gone; its hooks went with it.
    EXPECT_FALSE(UIRoot::getShader());
    EXPECT_FALSE(UIButton::scaleTweenButtonFunction());
    ReadyTestPeer::SetConfirmations(launcher(), true, true);
    Step();
    Step();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(ReadyTestPeer::IsConfirmMaintain(launcher()));
    EXPECT_FALSE(ReadyTestPeer::IsConfirmLoginBox(launcher()));
    Engine::Shader* text = Engine::Shader::Register("Unlit/Text");
    launcher().shaderUnlitText = text;
    EXPECT_EQ(UIRoot::FindShader("Unlit/Text"), text);
}

TEST_F(ReadyStartUpTest, DestroyedLauncherLeavesANewerLaunchersHooksInPlace) {
    RemoveSampleGame();
    StartLauncher();
    Engine::GameObject* other = Engine::GameObject::Create("Other");
    other->SetActive(false);
    ready* second = other->AddComponent<ready>();
    other->SetActive(true);
    Step();  // the second component's start frame installs its hooks
    Engine::Object::Destroy(scene.root.get());
    Step();
    Engine::Shader* text = Engine::Shader::Register("Unlit/Text");
    second->shaderUnlitText = text;
    ASSERT_TRUE(UIRoot::getShader());
    EXPECT_EQ(UIRoot::FindShader("Unlit/Text"), text);
    Step();
}

TEST_F(ReadyStartUpTest, BackKeyAsksTheQuitQuestion) {
    StartLauncher();
    Engine::Input::PressKey(Engine::KeyCode::Escape);
    Step();
    EXPECT_TRUE(scene.tip->activeSelf());
    EXPECT_EQ(scene.lblTip->text(), "Quit now?");
    Step();
    EXPECT_TRUE(scene.tip->activeSelf());
}

}  // namespace
