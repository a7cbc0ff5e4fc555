#pragma once

// Reads and drives the game load's private state for tests. Befriended by `ready`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "EngineLauncher/ready.h"

class ReadyGameLoadPeer {
public:
    explicit ReadyGameLoadPeer(ready& launcher) : r_(launcher) {}

    int GameLoadRuns() const { return r_.nGameLoadRuns_; }
    bool HasPreLoadUnit() const { return static_cast<bool>(r_.PreLoadTPDll); }
    void OnUpdateResSuccess() { r_.OnUpdateResSuccess(); }
    std::string LaunchString() const { return r_.LaunchString(); }
    std::string GameFilePath(const std::string& name) const { return r_.GameFilePath(name); }
    void MapGameFile(const std::string& name, const std::string& stored) { r_.dictManifest[name] = stored; }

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
        r_.nFullPlatformCode = values.fullPlatformCode;
    }

    static void EncryptGameDllBytes(std::optional<std::vector<uint8_t>>& bytes) {
        ready::EncryptGameDllBytes(bytes);
    }
    static uint8_t HeadKey() { return ready::GAMEDLL_ENCRYPT_KEY_HEAD(); }
    static uint8_t Key() { return ready::GAMEDLL_ENCRYPT_KEY(); }
    static void LoadMetadataBlocks(std::span<const uint8_t> bytes) { ready::LoadMetadataBlocks(bytes); }

private:
    ready& r_;
};
