#pragma once

// Reaches the configuration state of the launcher component and its URL step, for setting up and
// reading that state around the launcher's own entry points. Documents are never handed in here:
// tests of the reading build a standalone ConfFetch, and the launcher takes its configuration
// only through the real request (tests/EngineLauncher/ReadyConfRoadTest.cpp).

#include <string>
#include <unordered_map>
#include <vector>

#include "EngineLauncher/ready.h"

class ReadyConfPeer {
public:
    explicit ReadyConfPeer(ready& launcher) : r_(launcher) {}

    void SetConfURLs(int platform) { r_.confFetch_.SetConfURLs(platform); }

    bool& IsLoadingLoadConf() { return r_.confFetch_.state().loading; }
    int& nFullPlatformCode() { return r_.confFetch_.state().fullPlatformCode; }
    std::string& m_ip() { return r_.m_ip; }
    std::string& m_strLimitAppVersion() { return r_.conf_.limitAppVersion; }
    std::string& m_strOptimizeAppVersion() { return r_.conf_.optimizeAppVersion; }
    std::unordered_map<std::string, int>& m_mapLimitResVersion() { return r_.conf_.limitResVersion; }
    std::string& m_strReviewAppVersion() { return r_.conf_.reviewAppVersion; }
    std::string& m_strAppStoreURL() { return r_.conf_.appStoreURL; }
    std::string& m_strNewsURL() { return r_.conf_.newsURL; }
    std::string& m_strChannelSwitchURL() { return r_.conf_.channelSwitchURL; }
    std::string& m_strServerInfo() { return r_.conf_.serverInfo; }
    std::vector<std::string>& m_lstWhiteListIP() { return r_.conf_.whiteListIP; }
    std::vector<std::string>& m_lstWhiteListAccount() { return r_.conf_.whiteListAccount; }
    bool& IsMaintain() { return r_.conf_.maintain.on; }
    std::string& MaintainContent() { return r_.conf_.maintain.content; }
    Engine::DateTime& MaintainStart() { return r_.conf_.maintain.start; }
    Engine::DateTime& MaintainEnd() { return r_.conf_.maintain.end; }
    bool& IsLoginBox() { return r_.conf_.loginBox.on; }
    std::string& LoginBoxContent() { return r_.conf_.loginBox.content; }
    Engine::DateTime& LoginBoxStart() { return r_.conf_.loginBox.start; }
    Engine::DateTime& LoginBoxEnd() { return r_.conf_.loginBox.end; }

private:
    ready& r_;
};
