/*
 * Checks that the process-wide reset calls its registered functions from the upper layers down and
 * puts engine state back to its defaults. Two recorders, registered during static initialisation,
 * append to one shared vector, which shows both the order and the extent of a reset. The last test
 * changes several engine slots, makes the single reset call and reads them back.
 */
#include "Platform/Engine/ProcessStateRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "tests/support/EngineTestBase.h"

namespace {

using Engine::ProcessStateRegistry;
using Engine::ResetLayer;

// Two resets of this file, registered at start-up like any class's, that record their calls.
std::vector<std::string>& Calls() {
    // Built on first use, so it exists no matter which static object or reset function asks first.
    static std::vector<std::string> calls;
    return calls;
}
void ResetLow() { Calls().push_back("low"); }
void ResetHigh() { Calls().push_back("high"); }
// Registered lowest layer first, so that the order ResetAll uses cannot be the registration order.
const Engine::ResetRegistration kLow{ResetLayer::Engine, "RecorderLow", &ResetLow};
const Engine::ResetRegistration kHigh{ResetLayer::Launcher, "RecorderHigh", &ResetHigh};

class ProcessStateRegistryTest : public TestSupport::EngineTestBase {};

TEST_F(ProcessStateRegistryTest, UpperLayersResetFirstAndPartialResetsStopAtTheirLayer) {
    // The vector outlives single tests, so earlier resets may have left entries in it.
    Calls().clear();
    ProcessStateRegistry::ResetAll();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"high", "low"}));

    Calls().clear();
    // Sdk lies above Engine and below Launcher, so the upper recorder runs and the lower one must
    // not.
    ProcessStateRegistry::ResetDownTo(ResetLayer::Sdk);
    EXPECT_EQ(Calls(), std::vector<std::string>{"high"});

    // Every entry in call order: layers never rise, and the scene goes before the engine's slots.
    const auto entries = ProcessStateRegistry::Entries();
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_GE(entries[i - 1].layer, entries[i].layer) << entries[i - 1].name << " / " << entries[i].name;
    }
    auto position = [&](std::string_view name) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name) return static_cast<int>(i);
        }
        return -1;
    };
    // position gives -1 for an unknown name, which would satisfy the less-than check below without
    // proving anything.
    ASSERT_NE(position("SceneRegistry"), -1);
    ASSERT_NE(position("MessageQueue"), -1);
    EXPECT_LT(position("SceneRegistry"), position("MessageQueue"));
}

TEST_F(ProcessStateRegistryTest, TheOneCallPutsEngineSlotsBackToTheirDefaults) {
    Engine::ApplicationSettings settings;
    settings.deviceModel = "Phone 9";
    Engine::Application::Configure(settings);
    ASSERT_TRUE(Engine::CultureInfo::SetCurrentCulture("de-DE"));
    Engine::Input::PressKey(Engine::KeyCode::Escape);
    Engine::Time::SetTimeScale(0.5);
    Engine::Time::UseVirtualClock(100);
    Step();
    // Posted after the Step, so it is still queued when the reset comes; the scene load is left
    // pending in the same way.
    Engine::SendMessage("Nobody", "Ping", "");
    Engine::SceneManager::LoadScene("Elsewhere");

    TestSupport::ResetProcessState();

    EXPECT_EQ(Engine::Application::deviceModel(), "Desktop");
    EXPECT_EQ(Engine::CultureInfo::CurrentCulture().Name(), Engine::CultureInfo::InvariantCulture().Name());
    // Opens a new frame, in which a key press that outlived the reset could show up.
    Engine::Input::BeginFrame();
    EXPECT_FALSE(Engine::Input::GetKeyDown(Engine::KeyCode::Escape));
    EXPECT_EQ(Engine::Time::frameCount(), 0);
    EXPECT_EQ(Engine::Time::timeScale(), 1);
    // The harness's defaults come back after the reset.
    EXPECT_TRUE(Engine::Time::IsVirtualClock());
    EXPECT_EQ(Engine::Time::WallClockUnixSeconds(), TestSupport::kDefaultWallClockStart);
    EXPECT_EQ(Engine::MessageQueue::Instance().Size(), 0u);
    EXPECT_FALSE(Engine::SceneManager::IsLoadPending());
}

}  // namespace
