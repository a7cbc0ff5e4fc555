#pragma once

// Reaches the resource version lookup's state and private steps of the launcher component: the
// local version and the per-app-version cap, and the two document handlers, called as HttpGet
// would call them (the launcher itself as the host).
//
//   ReadyLookupPeer lookup(launcher);
//   lookup.ResVersion() = 1003;
//   lookup.OnLoadSuitableResVersionSuccess("x,1005\n");

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "EngineLauncher/ready.h"

class ReadyLookupPeer {
public:
    explicit ReadyLookupPeer(ready& launcher) : r_(launcher) {}

    int& ResVersion() { return r_.ResVersion; }
    std::unordered_map<std::string, int>& m_mapLimitResVersion() { return r_.conf_.limitResVersion; }

    void OnLoadSuitableResVersion() { r_.OnLoadSuitableResVersion(&r_); }
    void OnLoadSuitableResVersionSuccess(std::optional<std::string_view> body) {
        r_.OnLoadSuitableResVersionSuccess(&r_, Bytes(body));
    }
    void OnLoadResVersionByStepUpdateSuccess(int nCurResVersion, int nServerResVersion,
                                             const std::string& url, std::optional<std::string_view> body) {
        r_.OnLoadResVersionByStepUpdateSuccess(&r_, nCurResVersion, nServerResVersion, url, Bytes(body));
    }

private:
    static std::optional<std::vector<uint8_t>> Bytes(std::optional<std::string_view> body) {
        if (!body) return std::nullopt;
        return std::vector<uint8_t>(body->begin(), body->end());
    }

    ready& r_;
};
