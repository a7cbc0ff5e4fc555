#pragma once

// The launcher component on the launcher root of the first scene. The splash activates that
// root; the component then wakes (hides its windows, binds its buttons), starts its start-up
// routine and from there drives the whole launcher flow: language and strings, logo, local
// resource version, the once-per-process start of the streaming-assets reader, the remote
// configuration, the window check, the version gates, the resource update and the game load.
// Each frame it ticks the maintenance countdown and watches the back key.
//
// The component holds the entry points the game, the scene and the host call, under the names
// they know; each hands over to a part it owns, a class of its own files with its own state (the
// configuration fetch, the timed windows and their countdown, the version gates' store road, the
// version lookup, the update flow and its road, the game load, the strings, the tip window, the
// loading bar, the HTTP GET and its retry unit). Each section below names the file of its entry
// points. Scene references are filled by the scene before the object wakes; a reference counts as
// set when it was assigned and its object is not destroyed (WeakRef).
//
// Threading: everything here runs on the main thread (engine callbacks, routines, button
// handlers, HTTP completions delivered by the client's per-frame pump).
//
// Lifetime: one instance per load of the first scene. Statics (`osDir`, the scrambler keys,
// `IsInitedStreamingAssets`, `assemblySize`, `assemblyMD5`) survive returns to the first scene.
// Late answers (HTTP completions, tips' button actions) hold a WeakRef to the component, never a
// raw pointer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLauncher/ConfFetch.h"
#include "EngineLauncher/GameFiles.h"
#include "EngineLauncher/GameLoad.h"
#include "EngineLauncher/LauncherHttp.h"
#include "EngineLauncher/LauncherStrings.h"
#include "EngineLauncher/LauncherTips.h"
#include "EngineLauncher/LoadingBar.h"
#include "EngineLauncher/MaintenanceCountdown.h"
#include "EngineLauncher/MissingSceneObjects.h"
#include "EngineLauncher/PressTween.h"
#include "EngineLauncher/RemoteConf.h"
#include "EngineLauncher/ResVersionLookup.h"
#include "EngineLauncher/RetryHttpGet.h"
#include "EngineLauncher/StoreUpdate.h"
#include "EngineLauncher/StringKeys.h"
#include "EngineLauncher/TimedWindow.h"
#include "EngineLauncher/TipWindow.h"
#include "EngineLauncher/UpdateFlow.h"
#include "EngineLauncher/UpdateRoad.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Shader.h"
#include "Platform/Engine/StringFormat.h"
#include "Platform/Engine/Transform.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UITexture.h"

class ready final : public Engine::MonoBehaviour {
public:
    // ---- Constants ----------------------------------------------------------------------
    static constexpr int PLATFORM_CODE_GENERAL = ConfFetch::PLATFORM_CODE_GENERAL;
    static constexpr int PLATFORM_CODE_WEIXIN = 500;
    static constexpr int PLATFORM_CODE_DOUYIN = 600;
    static constexpr int PLATFORM_CODE_VELKIN = ConfFetch::PLATFORM_CODE_VELKIN;
    static constexpr int PLATFORM_CODE_VELKIN_IOS = 800;

    static constexpr std::string_view STR_RES_FILE_NAME = ResVersionLookup::STR_RES_FILE_NAME;
    static constexpr std::string_view STR_VERSION_FILE = "/Version/Update.ver";
    static constexpr std::string_view STR_VERSION_DIR = "/Version";
    static constexpr std::string_view STR_UPDATE_DIR = UpdateFlow::STR_UPDATE_DIR;
    static constexpr std::string_view Language_Index = "languageIndex";
    static constexpr std::string_view MOSSBREWACCOUNTID = "mossbrewaccountid";

    ready();
    ~ready() override;

    // ---- Start-up and per-frame update (ready.cpp) ------------------------------------------
    // The start-up sequence: strings, logo, local version in the start frame; one frame later the
    // streaming-assets reader (once per process) and the configuration fetch.
    Engine::Routine StartUp();
    // The installed package's version name, as the platform reports it.
    std::string GetAppVersion() const;
    int GetResVersion() const { return ResVersion; }

    static void ResetForTests();

    // ---- Scene references (filled by the scene before the object wakes) ---------------------
    // Shaders live as long as the engine's shader registry, so plain pointers suffice.
    Engine::Shader* shaderUnlitText = nullptr;
    Engine::Shader* shaderUnlitText1 = nullptr;
    Engine::Shader* shaderUnlitTransparentColored = nullptr;
    Engine::WeakRef<Engine::TextAsset> assetVersion;
    Engine::WeakRef<Engine::TextAsset> assetUIString;
    Engine::WeakRef<Engine::GameObject> goLoading;
    Engine::WeakRef<Engine::GameObject> goLoadingprogress;
    Engine::WeakRef<UILabel> lblLoadingTip;
    Engine::WeakRef<UILabel> lblApp;
    Engine::WeakRef<UILabel> lblTip;
    Engine::WeakRef<UIButton> btnTipConfirm;
    Engine::WeakRef<UIButton> btnTipYES;
    Engine::WeakRef<UIButton> btnTipNO;
    Engine::WeakRef<UITexture> imgLogo;
    Engine::WeakRef<Engine::GameObject> goTip;
    Engine::WeakRef<UIButton> btnEnterGame;
    Engine::WeakRef<UIButton> btnFixClient;
    Engine::WeakRef<Engine::GameObject> goMaintain;
    Engine::WeakRef<UIScrollView> scrollViewMaintain;
    Engine::WeakRef<UILabel> lblMaintainContent;
    Engine::WeakRef<UILabel> lblMaintainTime;
    Engine::WeakRef<UILabel> lblVersion;
    Engine::WeakRef<UIButton> btnMaintainsYES;
    Engine::WeakRef<Engine::GameObject> goLoginBox;
    Engine::WeakRef<UIScrollView> scrollViewLoginBox;
    Engine::WeakRef<UILabel> lblLoginBoxContent;
    Engine::WeakRef<UIButton> btnLoginBoxYES;

    // ---- Statics that survive a return to the first scene ----------------------------------
    static int& assemblySize();
    static std::string& assemblyMD5();

    // ---- Localised strings and tip windows (readyStrings.cpp) -------------------------------
    // The string lookups hand over to LauncherStrings (the keys are in StringKeys.h), the tip
    // window to TipWindow.
    std::string GetStringByKey(const std::string& key) const;
    // Raises Engine::FormatException when the text's format items do not fit the arguments.
    std::string FormatStringByKey(const std::string& key, std::span<const Engine::FormatArg> args) const;
    // FormatStringByKey for a text that is about to be shown: a format error is logged and the
    // unformatted text is returned, so a tip or label still shows something.
    std::string FormatStringByKeyOrText(const std::string& key,
                                        std::span<const Engine::FormatArg> args) const;
    void ShowSingleTipWindows(const std::string& content, const std::string& strBtnOK,
                              std::function<void()> callbackOk);
    void ShowDoubleTipWindows(const std::string& content, const std::string& strBtnOK,
                              const std::string& strBtnCancel, std::function<void()> callbackOk,
                              std::function<void()> callbackCancel);
    void HideTip();
    void TipStepByKey(const std::string& key);
    void HideTipStep();
    void OnBtnClickConfirm();
    void OnBtnClickYES();
    void OnBtnClickNO();

    // ---- Local resource version (readyVersion.cpp) ------------------------------------------
    // Reads the built-in resource version and the version folder's Update.ver, deleting a folder
    // whose Update.ver is malformed, unreadable or made for another app version; then refreshes
    // both version labels. Never raises.
    void InitAndCheckResVersion();
    // Deletes the version folder with everything below it; links are removed, never followed.
    // A failure is logged. Returns normally in every case.
    void DeleteNewVersionResDir();

    // ---- Loading bar and progress (readyLoading.cpp) ----------------------------------------
    // The work is in LoadingBar.
    void ShowUILoading(int step);
    void HideUILoading();
    // The progress operations the game calls; each takes a boxed value whose text form is read
    // as a float (0 when it is not a number).
    void SetReadyProgressValue(const Engine::FormatArg& value);
    void SetReadyProgressMax(const Engine::FormatArg& value);
    void SetReadyProgressSpeed(const Engine::FormatArg& value);
    void DelayHideLoading(const Engine::FormatArg& value);
    void ForceHideLoading();
    void ShowProgressToLogin();
    // The percentage text of a progress fraction: "#.#" of the percent, then "%".
    static std::string ProgressText(float value);

    // ---- Quit dialog, press tween, shader lookup and logo (readyQuit.cpp) -------------------
    void RequestQuitGame();
    // Target of the kit's press hook: pulses the pressed transform (PressTween).
    void ScaleTweenButton(Engine::Transform* _trans);
    // The logo half for the language: the lower image for 3 and 4, the upper one otherwise.
    void UpdateLogo();
    static bool IsCreateReporter() { return false; }

    // ---- HTTP GET with fallback and the retry unit (readyHttp.cpp) --------------------------
    // The one-shot GET lives in LauncherHttp, the retry unit in RetryHttpGet.
    using HttpSuccess = LauncherHttp::HttpSuccess;
    using HttpFailure = LauncherHttp::HttpFailure;
    // LauncherHttp::Get: exactly one of the callbacks runs later on the main thread (none when
    // the host is absent or gone).
    void HttpGet(Engine::MonoBehaviour* host, const std::string& strUrl, HttpSuccess onSuccess,
                 HttpFailure onFailure);
    // LauncherHttp::ServerDate.
    static Engine::DateTime ServerDate(const std::optional<std::string>& dateHeader);

    // ---- Remote configuration and platform codes (readyConf.cpp) ----------------------------
    // The work is in ConfFetch.
    // Fetches the remote configuration; the outcome arrives later (the window check, or the retry
    // tip). Does nothing while a fetch is under way. Platform 100 fetches nothing.
    void LoadConf();
    const std::string& strConfURL() const { return confFetch_.state().confURL; }
    const std::string& strUpdateURL() const { return confFetch_.state().updateURL; }
    // The Java side's platform code, cached once positive (a failed call gives 0, asked again
    // at the next use).
    int GetPlatform();
    // The full platform code on platform 700, else the platform code.
    int GetFullPlatform();
    // Both true exactly on the general build (100).
    bool IsNormalPlatform();
    bool IsPassVersionCheck();
    // The server's clock: the server date of the last configuration reply plus the device time
    // that has passed since it arrived. Device-local, no zone.
    Engine::DateTime GetSDKServerTime() const;

    // ---- Maintenance and notice windows (readyWindows.cpp) ----------------------------------
    // Hides both windows, then shows the maintenance window when it is due, else the notice
    // window when it is due and not yet dismissed, else goes on to the version gates.
    void StartStepByCheckWindowsTip();
    // The app version is the store-review build's: neither window is ever shown.
    bool IsReviewStoreVersion() const;
    // The client's address (any case) or the stored account id (exactly) is white-listed.
    bool IsWhiteList() const;
    // Whether the maintenance window is due; arms the one-second countdown tick while it is, and
    // drops the tick otherwise.
    bool IsNeedSDKMaintain();
    bool IsNeedSDKLoginBox() const;
    void ShowMaintainWindows();
    void ShowLoginBoxWindows();
    // The two windows' button handlers; the scene binds them to the buttons.
    void OnBtnClickMaintainYES();
    void OnBtnClickLoginBoxYES();

    // ---- App version gates and store update (readyGates.cpp) --------------------------------
    // The version gates' entry; the window check and the update retries continue here.
    void StartStepByUpdateRes();
    // Which gate holds for the app version: the forced one while the app is older than the forced
    // minimum, else the optional one while it is older than that; an empty minimum never holds.
    enum class AppVersionGate { None, Forced, Optional };
    static AppVersionGate CheckAppVersionGate(const std::string& appVersion, const std::string& limit,
                                              const std::string& optimize);

    // ---- Resource version lookup (readyLookup.cpp) ------------------------------------------
    // "?t=" and the current Unix time in whole seconds (32 bits), for URLs no cache may answer.
    std::string GetRandomParam() const;

    // ---- Update download, unpack, failure handling and repair (readyUpdate.cpp) -------------
    // The work is in UpdateFlow. Prepares the download folder and the job's URL and local path,
    // and starts the download routine.
    void RunDownloadUpdateRes();
    // Sends the download-done event and starts the unpack routine for the package at the path.
    void RunCompressPackage(int nServerResVersion, const std::string& strResPackagePath);
    // Where the resource update stands (the host draws the download's share from it).
    const UpdateRoad::State& UpdateState() const { return flow_.state(); }
    // Handlers of the enter and repair buttons.
    void OnEnterGame();
    void OnFixClient();
    // "{update URL}/{version}/{name}" with the name percent-encoded as one path segment (all but
    // the unreserved characters).
    static std::string PackageURL(const std::string& strUpdateURL, int nServerResVersion,
                                  const std::string& strResPackageName);

    // ---- Game-assembly loading and hand-over (readyGameLoad.cpp) ----------------------------
    // A file by relative path: the version folder (or, with bRootPath, the persistent-data
    // folder itself) first, then the app's packed files, then the Java side's "LoadFile". A path
    // that would leave its folder reads as absent. A read error of a file in the folder raises.
    std::optional<std::vector<uint8_t>> ReadFileAllBytes(const std::string& strResPath, bool bRootPath);
    // The Java side's "LoadFile" for a relative path; absent when the call fails or the path
    // would leave the app's files.
    std::optional<std::vector<uint8_t>> LoadDataFile(const std::string& strPath);
    // The streaming-assets path joined with the file path (an absolute path replaces it).
    std::string GetGameDataPath(const std::string& strFilePath) const;
    std::string GetGameDataPathWithRandomParam(const std::string& strFilePath) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Tests reach the component's state through this peer (tests/EngineLauncher/ReadyTestPeer.h).
    friend class ReadyTestPeer;
    friend class ReadyGatesPeer;
    friend class ReadyUpdatePeer;
    friend class ReadyGameLoadPeer;

    // ---- HTTP GET with fallback and the retry unit (readyHttp.cpp) --------------------------
    // The retry unit's names, as the game load uses them.
    using EN_LOAD_TYPE = RetryHttpGet::EN_LOAD_TYPE;
    using RetryHttpGetUnit = RetryHttpGet::RetryHttpGetUnit;
    // This component's tip window and strings as its parts use them; each call does nothing (or
    // gives an empty text) once the component is gone (readyStrings.cpp).
    LauncherTips Tips();
    // Runs its routines on this component.
    RetryHttpGet retry_{*this, Tips()};

    // ---- Statics ----------------------------------------------------------------------------
    static std::string& osDir();
    static bool& IsInitedStreamingAssets();

    // ---- Instance state, in declaration order (defaults as the component is built) ----------
    // The last configuration read completely (the windows' start and end default to the time of
    // construction).
    RemoteConf conf_;
    std::string m_ip;
    TimedWindow maintainWindow_{{"goMaintain", "scrollViewMaintain", "lblMaintainContent", "btnMaintainsYES"}};
    TimedWindow loginBoxWindow_{{"goLoginBox", "scrollViewLoginBox", "lblLoginBoxContent", "btnLoginBoxYES"}};
    bool bShowQuitGameUI = false;
    int ResVersion = 1000;

    // ---- Maintenance and notice windows (readyWindows.cpp) ----------------------------------
    // Tests reach this section's state through its own peer
    // (tests/EngineLauncher/ReadyWindowsPeer.h).
    friend class ReadyWindowsPeer;
    // The countdown's tick and the button fade are in MaintenanceCountdown; its reads of this
    // component and its outcome here do nothing once it is gone.
    MaintenanceCountdown::Owner CountdownOwner();
    MaintenanceCountdown countdown_{*this, lblMaintainTime, btnMaintainsYES, missing_, CountdownOwner()};

    // ---- Remote configuration and platform codes (readyConf.cpp) ----------------------------
    friend class ReadyConfPeer;
    // The fetch's reads of this component and its outcomes here; none once it is gone.
    ConfFetch::Owner ConfOwner();
    ConfFetch confFetch_{*this, ConfOwner()};

    // A tip or routine action bound to this component: it runs `action(*this)` while the
    // component lives and does nothing once it is gone.
    template <typename F>
    std::function<void()> WhileAlive(F action) {
        return [self = Engine::WeakRef<ready>(this), action = std::move(action)] {
            if (ready* launcher = self.get()) action(*launcher);
        };
    }

    // A scene object used without a test in the flow that is missing: logged once at error
    // level, then skipped.
    void ReportMissing(const char* name) { missing_.Report(name); }
    // The label on a button's "txt" child; null (reported once) when the scene has none.
    UILabel* ButtonTextLabel(const Engine::WeakRef<UIButton>& button, const char* name) {
        return missing_.ButtonLabel(button, name);
    }
    MissingSceneObjects missing_;
    // The two timed windows' scene pieces.
    TimedWindow::Scene MaintainScene() const {
        return {goMaintain, scrollViewMaintain, lblMaintainContent, btnMaintainsYES};
    }
    TimedWindow::Scene LoginBoxScene() const {
        return {goLoginBox, scrollViewLoginBox, lblLoginBoxContent, btnLoginBoxYES};
    }

    // ---- ready.cpp ---------------------------------------------------------------------------
    // The two kit hooks, bound to this component through a WeakRef; the destructor clears a
    // hook that still holds one of these.
    struct ShaderHook;
    struct PressHook;
    // The streaming-assets reader's start, run once per process by the start-up routine: it
    // opens the app's streaming-assets path. Tests replace it to watch or fail the start.
    static std::function<void()>& StreamingAssetsInit();

    // ---- App version gates and store update (readyGates.cpp) --------------------------------
    // The gates' tips and the store road are in StoreUpdate; its reads of this component and its
    // outcomes here do nothing once it is gone.
    StoreUpdate::Owner StoreOwner();
    StoreUpdate store_{*this, StoreOwner()};

    // ---- Resource version lookup (readyLookup.cpp) ------------------------------------------
    // Starts the lookup: "MaxResVersion.txt" from the content host, then the version list. The
    // work is in ResVersionLookup, whose requests run on this component.
    void OnLoadSuitableResVersion();
    // The lookup's reads of this component and its outcomes here; none once it is gone.
    ResVersionLookup::Owner LookupOwner();
    ResVersionLookup lookup_{*this, LookupOwner()};

    // ---- Update download, unpack, failure handling and repair (readyUpdate.cpp) -------------
    // The road into the game load once the resources are current (the version gates take it on
    // the general build).
    void OnUpdateResSuccess();
    // The handlers' reads of this component and their actions here; none once it is gone.
    UpdateFlow::Owner UpdateOwner();
    UpdateFlow::Scene UpdateScene() const { return {btnTipConfirm, btnEnterGame, btnFixClient}; }
    // The handlers and the road; their routines run on this component.
    UpdateFlow flow_{*this, UpdateOwner(), missing_};

    // ---- Game-assembly loading and hand-over (readyGameLoad.cpp) ----------------------------
    // The load's reads of this component and its actions here; none once it is gone.
    GameLoad::Owner GameLoadOwner();
    // The load and the hand-over, started by the success road; its routines run on this
    // component.
    GameLoad gameLoad_{*this, retry_, GameLoadOwner()};

    // ---- readyStrings.cpp --------------------------------------------------------------------
    void InitLanguage();
    void InitUIString();
    void OnConfirmExitApp();
    void OnNewVersionPointDownSync(int64_t nDownSize, int64_t nAllSize);
    TipWindow::Scene TipScene() const { return {goTip, lblTip, btnTipConfirm, btnTipYES, btnTipNO}; }
    LauncherStrings strings_;
    TipWindow tip_;

    // ---- readyVersion.cpp --------------------------------------------------------------------
    void SetMaintainVersion();
    std::string VersionLabelText() const;

    // ---- readyLoading.cpp --------------------------------------------------------------------
    // The bar's state and routines; it reads this component's loading fields at each use.
    LoadingBar loading_{*this, goLoading, goLoadingprogress, missing_};

    // ---- readyQuit.cpp -----------------------------------------------------------------------
    void OnConfirmQuitGame();
    void OnCancelQuitGame();
    PressTween press_;
    Engine::Shader* GetShader(const std::string& shaderName) const;
    static void InitReporter() {}
};
