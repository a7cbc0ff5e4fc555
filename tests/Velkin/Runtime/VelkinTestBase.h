#pragma once

// The fixture of the SDK's tests: the launcher harness (whose reset covers the SDK's bridge slots
// and class handle, settings cache and endpoints) and helpers for the settings asset and the
// bridge object.

#include <string>

#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/CrashReport/CrashReportClient.h"
#include "Velkin/Runtime/Core/Configuration.h"
#include "Velkin/Runtime/Model/Options/Endpoint.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"
#include "tests/support/LauncherHarness.h"

namespace VelkinTest {

class VelkinTestBase : public TestSupport::LauncherHarness {
protected:
    static constexpr const char* kPublishableKey = "pk-secret-0123";

    void WriteSettings(const std::string& json) const { WriteResource("VelkinSDKSettings.json", json); }
    void WriteValidSettings(bool keepRendering = false) const {
        WriteSettings(std::string(R"({"GameId":"game-1","PublishableKey":")") + kPublishableKey +
                      R"(","Endpoint":"https://api.example","EnableKeepRenderingOnPause":)" +
                      (keepRendering ? "true" : "false") + "}");
    }
    // The persistent receiver of the Java side's replies.
    static void CreateBridge() { Velkin::Platform::NativeAndroid::GameOnLoad(); }
};

}  // namespace VelkinTest
