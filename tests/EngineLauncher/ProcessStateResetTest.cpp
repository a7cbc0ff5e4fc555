// The launcher's test program links every layer, so the one reset is checked here across all
// of them: a slot of each layer is set, the reset runs, and each slot is back at its default.

#include <gtest/gtest.h>

#include "Platform/Engine/Shader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "Platform/Java/JavaBridge.h"
#include "Platform/UIKit/SpringPanel.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabelMarquee.h"
#include "Platform/UIKit/UIProgressBar.h"
#include "Platform/UIKit/UIRoot.h"
#include "ThirdParty/Util/CipherSettings.h"
#include "ThirdParty/Wrapper/MinigamePlatform.h"
#include "Velkin/Runtime/Core/Configuration.h"
#include "tests/EngineLauncher/SplashHarness.h"

namespace {

class ProcessStateResetTest : public TestSupport::SplashHarness {};

TEST_F(ProcessStateResetTest, TheOneCallResetsASlotOfEveryLayer) {
    // Launcher: the splash has started the platform, so a second splash would skip it.
    LoadBoot();
    FinishSplash();
    ASSERT_EQ(utilInterface->CallCount("InitSDK"), 1u);
    // Services.
    ThirdParty::Extensions::MinigamePlatform::android = "changed";
    ThirdParty::CipherSettings::Set("0123456789abcdef", "fedcba9876543210");
    // SDK.
    WriteResource("VelkinSDKSettings.json",
                  R"({"GameId":"g","PublishableKey":"pk","Endpoint":"https://one.example"})");
    ASSERT_EQ(Velkin::Configuration::Instance()->Endpoint, "https://one.example");
    // UI kit: the named hooks and the current-widget slots.
    UIButton::scaleTweenButtonFunction() = [](Engine::Transform*) {};
    UIRoot::getShader() = [](const std::string&) -> Engine::Shader* { return nullptr; };
    UIProgressBar::current() = reinterpret_cast<UIProgressBar*>(0x10);
    SpringPanel::current() = reinterpret_cast<SpringPanel*>(0x20);
    UILabelMarquee::factory() = [](Engine::GameObject*) -> UILabelMarquee* { return nullptr; };
    // Engine: the clocks.
    Engine::Time::SetTimeScale(0.25);
    Step();

    TestSupport::ResetProcessState();

    EXPECT_EQ(ThirdParty::Extensions::MinigamePlatform::android, "android");
    EXPECT_NE(ThirdParty::CipherSettings::Key(), "0123456789abcdef");
    EXPECT_FALSE(UIButton::scaleTweenButtonFunction());
    EXPECT_FALSE(UIRoot::getShader());
    EXPECT_EQ(UIProgressBar::current(), nullptr);
    EXPECT_EQ(SpringPanel::current(), nullptr);
    EXPECT_FALSE(UILabelMarquee::factory());
    EXPECT_EQ(Engine::Time::timeScale(), 1);
    EXPECT_EQ(Engine::Time::frameCount(), 0);
    EXPECT_EQ(Engine::TimeZoneSetting::CurrentMode(), Engine::TimeZoneSetting::Mode::Machine);

    // As in a fresh process, the settings are read again and the splash starts the platform again.
    ApplySettings();
    Java::JavaBridge::SetBackend(java);
    RegisterBoot();
    WriteResource("VelkinSDKSettings.json",
                  R"({"GameId":"g","PublishableKey":"pk","Endpoint":"https://two.example"})");
    EXPECT_EQ(Velkin::Configuration::Instance()->Endpoint, "https://two.example");
    LoadBoot();
    EXPECT_EQ(utilInterface->CallCount("InitSDK"), 2u);
    FinishSplash();
}

}  // namespace
