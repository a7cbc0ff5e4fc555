#pragma once

// The launcher harness (whose reset covers the client services' state: local log path, built
// cipher and its settings, the wrapper slot, the funnel singleton, the platform-name constants,
// and everything below them) plus look-ups of scene objects and log lines.

#include <string>
#include <vector>

#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/CrashReport/CrashReportClient.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/Engine/ServerCertificatePolicy.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Util/CipherSettings.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/MinigamePlatform.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "Velkin/Runtime/Core/Configuration.h"
#include "Velkin/Runtime/Model/Options/Endpoint.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"
#include "tests/support/LauncherHarness.h"

namespace TestSupport {

class ServicesHarness : public LauncherHarness {
protected:
    // Live scene objects of that name.
    static std::vector<Engine::GameObject*> ObjectsNamed(const std::string& name) {
        std::vector<Engine::GameObject*> found;
        for (Engine::GameObject* object : Engine::SceneRegistry::Instance().Objects()) {
            if (object->IsAlive() && object->name() == name) found.push_back(object);
        }
        return found;
    }

    // Lines of the engine log of one channel, in order.
    std::vector<std::string> Lines(Engine::LogType type) const {
        std::vector<std::string> lines;
        for (const auto& entry : log.Entries()) {
            if (entry.type == type) lines.push_back(entry.message);
        }
        return lines;
    }
};

}  // namespace TestSupport
