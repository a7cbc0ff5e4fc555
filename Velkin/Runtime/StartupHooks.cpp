/*
 * Links start-up work to its triggers: Register builds the crash-report options object and hands
 * three static functions to the player, which calls them when the boot reaches their phase.
 */
#include "Velkin/Runtime/StartupHooks.h"

#include <memory>

#include "Platform/CrashReport/CrashReportClient.h"
#include "Platform/Engine/Player.h"
#include "Velkin/Runtime/Core/SentryManager.h"
#include "Velkin/Runtime/Initializer.h"
#include "Velkin/Runtime/Native/Native.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"

namespace Velkin {

void StartupHooks::Register() {
    using Engine::StartupPhase;
    Engine::Player& player = Engine::Player::Instance();
    // The manager is built now, before the phase hooks are added, and shared ownership lets the
    // client keep it alive after Register returns.
    CrashReport::CrashReportClient::RegisterStartup(std::make_shared<Core::SentryManager>(Platform::Native::Facts()));
    player.AddStartupHook(StartupPhase::AfterAssembliesLoaded,
                          "Velkin.Initializer.SetupByAfterAssembliesLoaded",
                          &Initializer::SetupByAfterAssembliesLoaded);
    player.AddStartupHook(StartupPhase::BeforeSceneLoad, "Velkin.Initializer.SetupByBeforeSceneLoad",
                          &Initializer::SetupByBeforeSceneLoad);
    player.AddStartupHook(StartupPhase::AfterSceneLoad, "Velkin.Platform.NativeAndroid.GameOnLoad",
                          &Platform::NativeAndroid::GameOnLoad);
}

}  // namespace Velkin
