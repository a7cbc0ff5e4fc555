#pragma once

// Reaches the version gates' state of the launcher component: the two minimum versions and the
// store-update URL, and its store-road part, so that a test can enter the road at the step it
// looks at.
//
//   ReadyGatesPeer gates(launcher);
//   gates.m_strAppStoreURL() = server.Url("/store.json");
//   gates.store().OnConfirmNewVersionBigVersionUpdateWithInside();

#include <string>

#include "EngineLauncher/ready.h"

class ReadyGatesPeer {
public:
    explicit ReadyGatesPeer(ready& launcher) : r_(launcher) {}

    std::string& m_strLimitAppVersion() { return r_.conf_.limitAppVersion; }
    std::string& m_strOptimizeAppVersion() { return r_.conf_.optimizeAppVersion; }
    std::string& m_strAppStoreURL() { return r_.conf_.appStoreURL; }

    // The gates' tips and the store road.
    StoreUpdate& store() { return r_.store_; }

private:
    ready& r_;
};
