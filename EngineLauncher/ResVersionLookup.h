#pragma once

// The resource version lookup: "MaxResVersion.txt" from the content host (with a time-stamp
// query no cache may answer) gives the newest version, which the per-app-version cap may lower;
// a device that has it is up to date, otherwise "<N>/ResVersion<N>.xml" is fetched and its entry
// for the local version names the package. Each outcome goes to the owner: the package found
// (the size prompt), up to date (the success road), or failed (the update-failure handling,
// after the lookup logged its own line where it has one).
//
//   ResVersionLookup lookup(launcher, {.updateURL = ..., .resVersion = ..., .capFacts = ...,
//                                      .failed = ..., .upToDate = ..., .found = ...});
//   lookup.Start();
//
// The owner's facts are asked for when they are needed. The requests' routines run on the host;
// no answer is handled once it is gone. Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Engine/MonoBehaviour.h"

class ResVersionLookup {
public:
    static constexpr char STR_RES_FILE_NAME[] = "MaxResVersion.txt";

    // What the cap reads of the configuration and the player.
    struct CapFacts {
        std::unordered_map<std::string, int> limitResVersion;
        std::string appVersion;
        bool whiteList = false;
    };
    struct Owner {
        // The content host's resource URL of the app version.
        std::function<std::string()> updateURL;
        // The local resource version.
        std::function<int()> resVersion;
        std::function<CapFacts()> capFacts;
        std::function<void()> failed;
        std::function<void()> upToDate;
        std::function<void(int nServerResVersion, const std::string& strResPackageName, int nResPackageSize)>
            found;
    };

    ResVersionLookup(Engine::MonoBehaviour& host, Owner owner) : host_(&host), owner_(std::move(owner)) {}
    // Bound to its host: a copy would run on the original's.
    ResVersionLookup(const ResVersionLookup&) = delete;
    ResVersionLookup& operator=(const ResVersionLookup&) = delete;

    // Fetches "MaxResVersion.txt"; the outcome arrives later.
    void Start();

    // The two answers' handlers, as the requests call them: the body of "MaxResVersion.txt",
    // then the version list of `nServerResVersion` fetched from `strMaxResURL`, searched for the
    // entry of `nCurResVersion`.
    void OnLoadSuitableResVersionSuccess(const std::optional<std::vector<uint8_t>>& byData);
    void OnLoadResVersionByStepUpdateSuccess(int nCurResVersion, int nServerResVersion,
                                             const std::string& strMaxResURL,
                                             const std::optional<std::vector<uint8_t>>& byMaxRes);

    // "?t=" and the current Unix time in whole seconds (32 bits), for URLs no cache may answer.
    static std::string GetRandomParam();

private:
    void OnLoadResVersionByStepUpdate(int nCurResVersion, int nServerResVersion);
    void OnLoadResVersionByStepUpdateFail(const std::string& strMaxResURL);

    Engine::MonoBehaviour* host_;
    Owner owner_;
};
