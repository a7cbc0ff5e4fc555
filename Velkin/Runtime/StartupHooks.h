#pragma once

// Registers the SDK's start-up with the engine, in the order the engine's phases run them:
//   CrashReportSetup       the crash-report client's set-up, with SentryManager as its options hook;
//   AfterAssembliesLoaded  Initializer::SetupByAfterAssembliesLoaded (scope tags);
//   BeforeSceneLoad        Initializer::SetupByBeforeSceneLoad (analytics, set-up request);
//   AfterSceneLoad         NativeAndroid::GameOnLoad (the reply receiver object).
// The host calls Register once, before Engine::Player::Boot.
//
//   Velkin::StartupHooks::Register();
//   Engine::Player::Instance().Boot("Launch");

namespace Velkin {

class StartupHooks {
public:
    static void Register();
};

}  // namespace Velkin
