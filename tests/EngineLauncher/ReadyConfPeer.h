/*
 * Gives tests direct access to one launcher's configuration step, holding nothing but a reference
 * to that launcher, which must outlive the peer. Tests seed state through the accessors, call a
 * handler or SetConfURLs, then read the outcome through the same accessors. These return
 * references into the launcher, so an assignment changes the live field at once and no copy has to
 * be written back.
 */
#pragma once

// Reaches the configuration state and the private steps of the launcher component, so that the
// configuration step can be tested without a network: the document handler and the
// request-failure handler are called as HttpGet would call them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "EngineLauncher/ready.h"

class ReadyConfPeer {
public:
    explicit ReadyConfPeer(ready& launcher) : r_(launcher) {}

    // The handler takes its bytes by value, so the text is copied into a vector and moved in. An
    // absent body stays nullopt, while "" becomes an engaged, empty vector; the handler reports
    // these two cases differently.
    void OnData(int platform, std::optional<std::string_view> body, Engine::DateTime serverDate) {
        std::optional<std::vector<uint8_t>> bytes;
        if (body) bytes.emplace(body->begin(), body->end());
        r_.OnLoadConfData(platform, std::move(bytes), serverDate);
    }
    void OnError() { r_.OnLoadConfError(); }
    void SetConfURLs(int platform) { r_.SetConfURLs(platform); }

    // The guard of a step under way. A handler called directly has no LoadConf before it, so tests
    // set this to true first to be able to see it dropped.
    bool& IsLoadingLoadConf() { return r_.IsLoadingLoadConf; }
    int& nFullPlatformCode() { return r_.nFullPlatformCode; }
    std::string& m_ip() { return r_.m_ip; }
    std::string& m_strLimitAppVersion() { return r_.m_strLimitAppVersion; }
    std::string& m_strOptimizeAppVersion() { return r_.m_strOptimizeAppVersion; }
    std::unordered_map<std::string, int>& m_mapLimitResVersion() { return r_.m_mapLimitResVersion; }
    std::string& m_strReviewAppVersion() { return r_.m_strReviewAppVersion; }
    std::string& m_strAppStoreURL() { return r_.m_strAppStoreURL; }
    std::string& m_strNewsURL() { return r_.m_strNewsURL; }
    std::string& m_strChannelSwitchURL() { return r_.m_strChannelSwitchURL; }
    std::string& m_strServerInfo() { return r_.m_strServerInfo; }
    std::vector<std::string>& m_lstWhiteListIP() { return r_.m_lstWhiteListIP; }
    std::vector<std::string>& m_lstWhiteListAccount() { return r_.m_lstWhiteListAccount; }
    Engine::DateTime& dateTimeServerRecv() { return r_.dateTimeServerRecv; }
    Engine::DateTime& dateTimeServerLocal() { return r_.dateTimeServerLocal; }
    bool& IsMaintain() { return r_.IsMaintain; }
    std::string& MaintainContent() { return r_.MaintainContent; }
    Engine::DateTime& MaintainStart() { return r_.MaintainStart; }
    Engine::DateTime& MaintainEnd() { return r_.MaintainEnd; }
    bool& IsLoginBox() { return r_.IsLoginBox; }
    std::string& LoginBoxContent() { return r_.LoginBoxContent; }
    Engine::DateTime& LoginBoxStart() { return r_.LoginBoxStart; }
    Engine::DateTime& LoginBoxEnd() { return r_.LoginBoxEnd; }

private:
    ready& r_;
};
