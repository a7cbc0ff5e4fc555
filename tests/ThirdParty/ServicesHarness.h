#pragma once

// The launcher harness plus a reset of the client services' process-wide state (local log path,
// built cipher and its settings, the wrapper slot, the certificate policy, the platform-name
// constants) before and after each test.

#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/Engine/ServerCertificatePolicy.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Util/CipherSettings.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/MinigamePlatform.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "tests/support/LauncherHarness.h"

namespace TestSupport {

inline void ResetServicesState() {
    ThirdParty::Extensions::LogUtils::ResetForTests();
    ThirdParty::Extensions::MinigamePlatform::ResetForTests();
    ThirdParty::BaseUtil::ResetForTests();
    ThirdParty::CipherSettings::Reset();
    ThirdParty::ThirdPartyWrapper::ResetForTests();
    Engine::ServerCertificatePolicy::Reset();
}

class ServicesHarness : public LauncherHarness {
protected:
    ServicesHarness() { ResetServicesState(); }
    void TearDown() override {
        LauncherHarness::TearDown();
        ResetServicesState();
    }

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
