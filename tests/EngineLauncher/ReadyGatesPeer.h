#pragma once

// Reaches the version gates' state and private steps of the launcher component: the two minimum
// versions and the store-update URL, and the store road's steps, so that a test can enter the
// road at the step it looks at.
//
//   ReadyGatesPeer gates(launcher);
//   gates.m_strAppStoreURL() = server.Url("/store.json");
//   gates.OnConfirmNewVersionBigVersionUpdateWithInside();

#include <string>

#include "EngineLauncher/ready.h"

class ReadyGatesPeer {
public:
    explicit ReadyGatesPeer(ready& launcher) : r_(launcher) {}

    std::string& m_strLimitAppVersion() { return r_.conf_.limitAppVersion; }
    std::string& m_strOptimizeAppVersion() { return r_.conf_.optimizeAppVersion; }
    std::string& m_strAppStoreURL() { return r_.conf_.appStoreURL; }

    void OnNewVersionBigVersionUpdate() { r_.OnNewVersionBigVersionUpdate(); }
    void OnConfirmNewVersionBigVersionUpdate() { r_.OnConfirmNewVersionBigVersionUpdate(); }
    void OnConfirmNewVersionBigVersionUpdateWithInside() {
        r_.OnConfirmNewVersionBigVersionUpdateWithInside();
    }

private:
    ready& r_;
};
