// The quit question on the back key, the press pulse along the press curve, the shader lookup
// and the logo by language.

#include "EngineLauncher/CI.h"
#include "Platform/Engine/Input.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"
#include "tests/EngineLauncher/ReadyHarness.h"

namespace {

using ThirdParty::ThirdPartyWrapper;

// Each test writes nothing but its own set-up on top of this string table and then decides, by
// calling StartPlatform or not, whether a platform wrapper exists when the back key asks who
// handles the exit.
class ReadyQuitTest : public TestSupport::ReadyHarness {
protected:
    void SetUp() override {
        // The table must be on disk before StartLauncher, because the launcher reads it in its
        // start frame. Only Yes carries the _3 suffix, so the captions "Sure" and "Stay" cover
        // both the suffixed look-up and the fall back to the plain key.
        WriteResource("UIString.txt",
                      "Yes_3=Sure\nNo=Stay\nQuitGame=Leave the game?\nLoadConfFail=Failed {0}\n");
    }
    // The launcher polls the key in its per-frame update, so a press takes effect only once a
    // frame has run.
    void Back() {
        Engine::Input::PressKey(Engine::KeyCode::Escape);
        Step();
    }
    // The platform wrapper and the SDK's reply receiver, as the splash and the start-up hooks
    // leave them.
    void StartPlatform() {
        Velkin::Platform::NativeAndroid::GameOnLoad();
        ThirdPartyWrapper::CreateNew();
    }
};

// The back key works as a toggle: press one shows, press two hides, press three shows again. The
// window and bShowQuitGameUI have to change together, or the next press would go the wrong way.
TEST_F(ReadyQuitTest, BackKeyShowsHidesAndShowsTheQuestionAgain) {
    StartPlatform();
    StartLauncher();
    Back();
    EXPECT_TRUE(scene.tip->activeSelf());
    EXPECT_EQ(scene.lblTip->text(), "Leave the game?");
    EXPECT_EQ(Caption(scene.yes), "Sure");
    EXPECT_EQ(Caption(scene.no), "Stay");
    EXPECT_TRUE(Shown(scene.yes));
    EXPECT_FALSE(Shown(scene.confirm));
    EXPECT_TRUE(ReadyTestPeer::bShowQuitGameUI(launcher()));
    Back();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_FALSE(ReadyTestPeer::bShowQuitGameUI(launcher()));
    Back();
    EXPECT_TRUE(scene.tip->activeSelf());
    // A count of zero shows that the launcher put the question itself and did not also pass the
    // key to the SDK.
    EXPECT_EQ(sdkWrapper->CallCount("Quit"), 0u);
}

TEST_F(ReadyQuitTest, ChannelWithItsOwnExitDialogGetsEveryBackPress) {
    StartPlatform();
    // With feature 1 reported as available, the back key goes to the SDK's Quit and the launcher's
    // own window stays out of it.
    sdkWrapper->SetFeatureAvailable(1, true);
    StartLauncher();
    Back();
    Back();
    // Two presses give two calls: the show and hide toggle plays no part on this path, so the
    // second press is not taken as a request to close something.
    EXPECT_EQ(sdkWrapper->CallCount("Quit"), 2u);
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_FALSE(ReadyTestPeer::bShowQuitGameUI(launcher()));
}

TEST_F(ReadyQuitTest, WithoutAPlatformWrapperTheLauncherAsks) {
    StartLauncher();
    // StartPlatform is left out on purpose. The query then answers false instead of failing, which
    // leads to the launcher's own question.
    EXPECT_FALSE(CI::IsChannelHasExitDialog());
    Back();
    EXPECT_EQ(scene.lblTip->text(), "Leave the game?");
}

TEST_F(ReadyQuitTest, AChannelQueryThatFailsIsLoggedAndTheLauncherAsks) {
    StartPlatform();
    // An exception from the query counts as "no exit dialog", so the player still gets a question
    // and the failure costs one log line.
    sdkWrapper->Method("IsFeatureAvailable").Throws("bridge down");
    StartLauncher();
    Back();
    EXPECT_EQ(scene.lblTip->text(), "Leave the game?");
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bridge down"), std::string::npos) << errors[0];
}

TEST_F(ReadyQuitTest, QuestionReplacesAnotherTipAndNoDoesNotBringItBack) {
    StartPlatform();
    StartLauncher();
    int retries = 0;
    // The tip on screen holds a retry action. The question takes over the same window and its
    // actions, so neither the text nor the retry may survive it.
    ReadyTestPeer::ShowSingleTipWindows(launcher(), "Failed 7", "Sure", [&retries] { ++retries; });
    Back();
    EXPECT_EQ(scene.lblTip->text(), "Leave the game?");
    launcher().OnBtnClickNO();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_FALSE(ReadyTestPeer::bShowQuitGameUI(launcher()));
    // One more frame makes sure that nothing puts the replaced tip back later.
    Step();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_EQ(retries, 0);
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
}

TEST_F(ReadyQuitTest, YesQuitsTheApp) {
    StartPlatform();
    StartLauncher();
    Back();
    launcher().OnBtnClickYES();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_FALSE(ReadyTestPeer::bShowQuitGameUI(launcher()));
    // Quitting is recorded as a request that the test can read, so the checks still run after Yes.
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

TEST_F(ReadyQuitTest, PressCurveValues) {
    StartLauncher();
    const Engine::AnimationCurve& curve = ReadyTestPeer::btCurve(launcher());
    struct Case {
        float time;
        float scale;
    };
    // The samples rise to 1.1 at 0.08, dip to 0.96 at 0.16 and return to 1 at 0.24. The last two
    // lie before and after that span, where the curve holds 1, so a frame that overshoots the end
    // still gives the resting scale.
    for (const Case& c : {Case{0, 1}, Case{0.04f, 1.05f}, Case{0.08f, 1.1f}, Case{0.12f, 1.03f},
                          Case{0.16f, 0.96f}, Case{0.2f, 0.98f}, Case{0.24f, 1}, Case{-1, 1}, Case{5, 1}}) {
        EXPECT_NEAR(curve.Evaluate(c.time), c.scale, 1e-5) << c.time;
    }
}

TEST_F(ReadyQuitTest, PressPulsesTheButtonAndLeavesItAtScaleOne) {
    RemoveSampleGame();
    StartLauncher();
    Engine::Transform* button = scene.confirm->transform();
    // Starting from 2 shows that the pulse sets the scale from the curve and does not multiply it:
    // the first step gives 1.05, not 2.1.
    button->SetLocalScale(Engine::Vector3(2, 2, 2));
    // This frame's time is what the first step of the press will use, so the pulse starts at 0.04
    // on the curve.
    Step(0.04);
    // The kit calls the hook with the pressed button's transform.
    const auto press = [button] { UIButton::scaleTweenButtonFunction()(button); };
    press();
    // The first step runs in the frame of the press, with that frame's time.
    EXPECT_NEAR(button->localScale().x, 1.05, 1e-5);
    EXPECT_NEAR(button->localScale().z, 1.05, 1e-5);
    Step(0.04);
    EXPECT_NEAR(button->localScale().y, 1.1, 1e-5);
    // A second press while it runs is ignored.
    press();
    EXPECT_NEAR(button->localScale().y, 1.1, 1e-5);
    // A restarted pulse would have set the scale back to 1.05, and a parallel one would have
    // raised this count to 2.
    EXPECT_EQ(ReadyTestPeer::PressesRunning(launcher()), 1u);
    Step(0.04);
    EXPECT_NEAR(button->localScale().y, 1.03, 1e-5);
    // The pulse stands at 0.12, and five more frames carry it to 0.32, past the curve's end at
    // 0.24.
    RunFrames(5, 0.04);
    EXPECT_EQ(button->localScale(), Engine::Vector3::one());
    EXPECT_EQ(ReadyTestPeer::PressesRunning(launcher()), 0u);
}

TEST_F(ReadyQuitTest, TwoButtonsPulseAtOnceAndADestroyedOneEndsItsPulse) {
    // Without a loading screen the only routines on the launcher are the two pulses.
    layout.loading = false;
    StartLauncher();
    Step(0.04);
    launcher().ScaleTweenButton(scene.yes->transform());
    launcher().ScaleTweenButton(scene.no->transform());
    EXPECT_EQ(ReadyTestPeer::PressesRunning(launcher()), 2u);
    EXPECT_EQ(Engine::RoutineScheduler::Instance().RunningCount(&launcher()), 2u);
    // The pulse of the destroyed button has to end by itself on its next step, while the other
    // goes on to 0.08 and scale 1.1.
    Engine::Object::Destroy(scene.no->gameObject());
    Step(0.04);
    EXPECT_EQ(ReadyTestPeer::PressesRunning(launcher()), 1u);
    EXPECT_NEAR(scene.yes->transform()->localScale().x, 1.1, 1e-5);
    RunFrames(6, 0.04);
    EXPECT_EQ(ReadyTestPeer::PressesRunning(launcher()), 0u);
}

TEST_F(ReadyQuitTest, ShaderLookupServesTheThreeSceneShaders) {
    RemoveSampleGame();
    StartLauncher();
    // The registered names differ from the names looked up below, so a match proves that the scene
    // field was used and not the engine's own list.
    Engine::Shader* text = Engine::Shader::Register("scene text");
    Engine::Shader* colored = Engine::Shader::Register("scene colored");
    Engine::Shader* engineText = Engine::Shader::Register("Unlit/Text");
    Engine::Shader* lower = Engine::Shader::Register("unlit/text");
    launcher().shaderUnlitText1 = text;
    launcher().shaderUnlitTransparentColored = colored;
    struct Case {
        const char* name;
        Engine::Shader* expected;
    };
    // An empty scene field gives no shader, even when the engine has one of that name.
    for (const Case& c : {Case{"Unlit/Text", nullptr}, Case{"Hidden/Unlit/Text 1", text},
                          Case{"Unlit/Transparent Colored", colored}, Case{"unlit/text", lower},
                          Case{"Unlit/Text ", nullptr}, Case{"Other", nullptr}}) {
        EXPECT_EQ(ReadyTestPeer::GetShader(launcher(), c.name), c.expected) << c.name;
        // The same answers must come through the hook that the launcher installed in UIRoot when
        // it started.
        EXPECT_EQ(UIRoot::FindShader(c.name), c.expected) << c.name;
    }
    // Confirms that the engine did have an "Unlit/Text", so the null above comes from the empty
    // field. The match is exact: "unlit/text" misses the field and reaches the engine's shader,
    // and a trailing blank finds nothing.
    EXPECT_NE(engineText, nullptr);
}

TEST_F(ReadyQuitTest, LogoHalfByLanguage) {
    StartLauncher();
    for (int index : {3, 4}) {
        ReadyTestPeer::SetLanguageIndex(launcher(), index);
        ReadyTestPeer::UpdateLogo(launcher());
        EXPECT_EQ(scene.logo->uvRect(), Rect(0, 0, 1, 0.5)) << index;
    }
    // Index 5 is included because it lies above 3 and 4: the half starting at 0 belongs to those
    // two alone among the tested values, not to everything from 3 up.
    for (int index : {0, 1, 2, 5}) {
        ReadyTestPeer::SetLanguageIndex(launcher(), index);
        ReadyTestPeer::UpdateLogo(launcher());
        EXPECT_EQ(scene.logo->uvRect(), Rect(0, 0.5, 1, 0.5)) << index;
    }
}

TEST_F(ReadyQuitTest, MissingLogoIsReportedOnce) {
    layout.logo = false;
    StartLauncher();
    // The start frame has already updated the logo and logged the missing image, so this second
    // call must add no line.
    ReadyTestPeer::UpdateLogo(launcher());
    EXPECT_EQ(Errors(), std::vector<std::string>{"ready: the scene has no imgLogo"});
    EXPECT_FALSE(ready::IsCreateReporter());
}

}  // namespace
