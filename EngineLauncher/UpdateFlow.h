#pragma once

// The resource update's handlers: the size prompt, the download into the download folder, the
// unpack into the staging folder that replaces the version folder once the package is verified,
// the update-failure handling (every third failure shows the enter-game and repair buttons
// instead of the retry tip) and the repair. Where the update stands is kept in its UpdateRoad.
//
//   UpdateFlow flow(launcher, {.hideLoading = ..., .showDouble = ..., ...}, missing);
//   flow.OnNewVersionCheckUpdate(1005, "1003_1005.zip", 1048576);   // the size prompt
//   ... the player confirms: download, unpack, then the owner's game load
//
// The launcher's tip window, strings, loading screen and version read are reached through the
// owner's callbacks, which do nothing once the launcher is gone; the scene's buttons through the
// owner's scene. The routines run on the host, so they end when it is destroyed, and no tip
// action or download handler made here runs once it is gone. Main thread.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "EngineLauncher/HostBound.h"
#include "EngineLauncher/LauncherTips.h"
#include "EngineLauncher/MissingSceneObjects.h"
#include "EngineLauncher/UpdateRoad.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/StringFormat.h"
#include "Platform/UIKit/UIButton.h"

class UpdateFlow {
public:
    // The download folder, below the persistent-data folder.
    static constexpr std::string_view STR_UPDATE_DIR = "/Update";
    // The unpack writes into this folder beside the version folder, which it replaces only once
    // the package is complete and verified.
    static constexpr std::string_view STR_VERSION_STAGING_DIR = "/Version.staging";

    // The scene's pieces the handlers touch (btnTipConfirm, btnEnterGame, btnFixClient).
    struct Scene {
        Engine::WeakRef<UIButton> tipConfirm;
        Engine::WeakRef<UIButton> enterGame;
        Engine::WeakRef<UIButton> fixClient;
    };
    struct Owner {
        std::function<Scene()> scene;
        // The launcher's tip window and strings.
        LauncherTips tips;
        // The loading label's step text by key, and its clearing.
        std::function<void(const std::string& key)> tipStep;
        std::function<void()> hideTipStep;
        // The download's progress as the client reports it (the label and the road's figures).
        std::function<void(int64_t received, int64_t total)> downloadProgress;
        std::function<void()> hideLoading;
        // The content host's resource URL of the app version, the app version, and the local
        // resource version.
        std::function<std::string()> updateURL;
        std::function<std::string()> appVersion;
        std::function<int()> resVersion;
        // Reads the local resource version again after an install.
        std::function<void()> refreshVersion;
        // The version gates again (the retry of a failed update).
        std::function<void()> retry;
        // The game load, once the resources are current.
        std::function<void()> loadGame;
        // The configuration fetch again (the enter-game button).
        std::function<void()> loadConf;
        // Deletes the version folder (the repair).
        std::function<void()> deleteVersionDir;
    };

    UpdateFlow(Engine::MonoBehaviour& host, Owner owner, MissingSceneObjects& missing)
        : host_(&host), owner_(std::move(owner)), missing_(&missing) {}
    // Bound to its host: a copy would run on the original's.
    UpdateFlow(const UpdateFlow&) = delete;
    UpdateFlow& operator=(const UpdateFlow&) = delete;

    UpdateRoad& road() { return road_; }
    const UpdateRoad::State& state() const { return road_.state(); }
    // Failures since the enter-game and repair buttons were last shown.
    int failCount() const { return nResFailCount; }

    // "{update URL}/{version}/{name}" with the name percent-encoded as one path segment (all but
    // the unreserved characters).
    static std::string PackageURL(const std::string& strUpdateURL, int nServerResVersion,
                                  const std::string& strResPackageName);
    // Removes a staging folder an interrupted update left behind; false (logged) when it stays.
    static bool RemoveVersionStagingDir();

    // The size prompt (no prompt on Wi-Fi); a size of 0 is an update failure.
    void OnNewVersionCheckUpdate(int nServerResVersion, const std::string& strResPackageName,
                                 int nResPackageSize);
    // Prepares the download folder and the job's URL and local path, and starts the download
    // routine.
    void RunDownloadUpdateRes();
    // Sends the download-done event and starts the unpack routine for the package at the path.
    void RunCompressPackage(int nServerResVersion, const std::string& strResPackagePath);
    // The road into the game load once the resources are current.
    void OnUpdateResSuccess();
    // The update-failure handling: log, event, tip; every third failure shows the enter-game
    // and repair buttons instead.
    void CheckUpdateResFail();
    // Handlers of the enter and repair buttons.
    void OnEnterGame();
    void OnFixClient();

private:
    void OnConfirmNewVersionCheckUpdate();
    void OnCancelNewVersionCheckUpdate();
    void ResetSingleTipWindows();
    void OnCancelUpdateRes();
    static std::string CreateNewVersionUpdateDir();
    static void RemoveNewVersionUpdateDir();
    // The download routine: one frame later it starts the download of the job.
    Engine::Routine OnDownloadUpdateRes();
    // The request's handlers, made outside the routine's frame (no capturing lambda lives in a
    // coroutine body).
    void SendUpdateResRequest();
    Engine::Routine OnCompressPackage();
    void OnCompressPackageDone(int result);
    void CheckUpdateResSuccess();
    void OnNewVersionCompressFail(int nErrorCode);
    void OnConfirmFixClient();
    void OnCancelFixClient();
    Engine::Routine DoFixClient();

    // A tip or download action on this part: it runs `action(*this)` while the host lives and
    // does nothing once it is gone (the host owns this part).
    template <typename F>
    std::function<void()> WhileAlive(F action) {
        return HostBound(host_, this, std::move(action));
    }

    Engine::MonoBehaviour* host_;
    Owner owner_;
    MissingSceneObjects* missing_;
    UpdateRoad road_;
    int nResFailCount = 0;
};
