#pragma once

// The SDK's start-up, run by the engine without any call from the game (StartupHooks registers
// these): after the assemblies load, the crash-report scope tags; before the first scene loads,
// the analytics set-up and the SDK's set-up request, whose answer HandleSetup receives once the
// bridge object exists (after-scene-load hook of NativeAndroid).
//
// SetupByBeforeSceneLoad, in order: "[VelkinSDK] SetupByBeforeSceneLoad"; the analytics
// set-up; a SetupOptions from the settings asset (game id, publishable key, endpoint) with the
// extras "unity_version", "velkin_sdk_unity_version" and "thinking_data_distinct_id"; the Java
// "Setup" with HandleSetup as its callback; "KeepRenderingOnPause" when the settings ask for it.
// Nothing is caught: a failed parameter read, a missing settings asset or an empty required
// setting ends the hook before the set-up request.
//
// HandleSetup: a failure is captured by the crash-report client at info level (four lines:
// title, code, message, detail), with the tag "velkin.sdk.error" and a fingerprint of the title
// alone, and nothing else happens; a success logs "[VelkinSDK] finished to setup" and applies the
// answer's super properties, if any.
//
// Main thread only; no state of its own.

#include "Velkin/Runtime/Model/Results/Result.h"
#include "Velkin/Runtime/Model/Results/SetupResult.h"
#include "Velkin/Runtime/Model/ValueMap.h"

namespace Velkin {

class Initializer {
public:
    static void SetupByAfterAssembliesLoaded();
    static void SetupByBeforeSceneLoad();
    static void HandleSetup(const Result<SetupResult>& result);
    // extra["unity_version"] = the engine's version; extra["velkin_sdk_unity_version"] = "2.20.0".
    static void PutExtraWithVersions(ValueMap& extra);
};

}  // namespace Velkin
