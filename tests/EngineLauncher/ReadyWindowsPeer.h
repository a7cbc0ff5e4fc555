#pragma once

// Reaches the launcher component's window state for tests: the configuration fields the window
// check reads, the server clock and the maintenance countdown part.
//
//   ReadyWindowsPeer peer(*component);
//   peer.SetServerClock(Engine::DateTime(2024, 5, 1, 10, 0, 0));
//   peer.IsMaintain() = true;
//   component->StartStepByCheckWindowsTip();

#include <string>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/DateTime.h"

class ReadyWindowsPeer {
public:
    explicit ReadyWindowsPeer(ready& component) : r_(component) {}

    // The server clock reads `serverNow` at this instant and runs on with the device clock.
    void SetServerClock(Engine::DateTime serverNow) {
        r_.confFetch_.state().serverRecv = serverNow;
        r_.confFetch_.state().serverLocal = Engine::DateTime::Now();
    }
    Engine::DateTime& dateTimeServerRecv() { return r_.confFetch_.state().serverRecv; }
    Engine::DateTime& dateTimeServerLocal() { return r_.confFetch_.state().serverLocal; }

    bool& IsMaintain() { return r_.conf_.maintain.on; }
    std::string& MaintainContent() { return r_.conf_.maintain.content; }
    Engine::DateTime& MaintainStart() { return r_.conf_.maintain.start; }
    Engine::DateTime& MaintainEnd() { return r_.conf_.maintain.end; }
    bool& IsConfirmMaintain() { return r_.maintainWindow_.confirmed; }
    bool& IsLoginBox() { return r_.conf_.loginBox.on; }
    std::string& LoginBoxContent() { return r_.conf_.loginBox.content; }
    Engine::DateTime& LoginBoxStart() { return r_.conf_.loginBox.start; }
    Engine::DateTime& LoginBoxEnd() { return r_.conf_.loginBox.end; }
    bool& IsConfirmLoginBox() { return r_.loginBoxWindow_.confirmed; }
    std::string& m_ip() { return r_.m_ip; }
    std::vector<std::string>& m_lstWhiteListIP() { return r_.conf_.whiteListIP; }
    std::vector<std::string>& m_lstWhiteListAccount() { return r_.conf_.whiteListAccount; }
    std::string& m_strReviewAppVersion() { return r_.conf_.reviewAppVersion; }
    bool& IsLoadingLoadConf() { return r_.confFetch_.state().loading; }

    // The maintenance countdown's tick, label and button fade.
    MaintenanceCountdown& countdown() { return r_.countdown_; }

private:
    ready& r_;
};
