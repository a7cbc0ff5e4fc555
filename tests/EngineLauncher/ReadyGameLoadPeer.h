#pragma once

// Reads and drives the launcher's own GameLoad and sets the values its hand-over passes on, for
// tests. Befriended by `ready`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "EngineLauncher/ready.h"

class ReadyGameLoadPeer {
public:
    explicit ReadyGameLoadPeer(ready& launcher) : r_(launcher) {}

    bool HasPreLoadUnit() const { return r_.gameLoad_.HasPreLoadUnit(); }
    void OnUpdateResSuccess() { r_.OnUpdateResSuccess(); }
    std::string LaunchString() const { return r_.gameLoad_.LaunchString(); }
    std::string GameFilePath(const std::string& name) const { return r_.gameLoad_.GameFilePath(name); }
    void MapGameFile(const std::string& name, const std::string& stored) {
        r_.gameLoad_.MapGameFile(name, stored);
    }

    // The configuration values the hand-over passes on.
    struct LaunchValues {
        std::string reviewAppVersion;
        std::string appStoreURL;
        std::string newsURL;
        std::string channelSwitchURL;
        std::string serverInfo;
        int fullPlatformCode = 0;
    };
    void SetLaunchValues(const LaunchValues& values) {
        r_.conf_.reviewAppVersion = values.reviewAppVersion;
        r_.conf_.appStoreURL = values.appStoreURL;
        r_.conf_.newsURL = values.newsURL;
        r_.conf_.channelSwitchURL = values.channelSwitchURL;
        r_.conf_.serverInfo = values.serverInfo;
        r_.confFetch_.state().fullPlatformCode = values.fullPlatformCode;
    }

private:
    ready& r_;
};
