#pragma once

// The launcher component on the launcher root of the first scene. The splash activates that
// root; the component then wakes (hides its windows, binds its buttons), starts its start-up
// routine and from there drives the whole launcher flow: language and strings, logo, local
// resource version, the once-per-process start of the streaming-assets reader, the remote
// configuration, the window check, the version gates, the resource update and the game load.
// Each frame it ticks the maintenance countdown and watches the back key.
//
// One class, split into source files by concern (each section below names its file). Scene
// references are filled by the scene before the object wakes; a reference counts as set when it
// was assigned and its object is not destroyed (WeakRef).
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
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Engine/Color.h"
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
#include "ThirdParty/Util/CBaseTimer.h"

namespace Net {
class WebRequest;
}

class ready final : public Engine::MonoBehaviour {
public:
    // ---- Constants ----------------------------------------------------------------------
    static constexpr int PLATFORM_CODE_GENERAL = 100;
    static constexpr int PLATFORM_CODE_WEIXIN = 500;
    static constexpr int PLATFORM_CODE_DOUYIN = 600;
    static constexpr int PLATFORM_CODE_VELKIN = 700;
    static constexpr int PLATFORM_CODE_VELKIN_IOS = 800;

    static constexpr std::string_view STR_RES_FILE_NAME = "MaxResVersion.txt";
    static constexpr std::string_view STR_VERSION_FILE = "/Version/Update.ver";
    static constexpr std::string_view STR_VERSION_DIR = "/Version";
    static constexpr std::string_view STR_UPDATE_DIR = "/Update";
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
    std::string GetStringByKey(const std::string& key) const;
    std::string FormatStringByKey(const std::string& key, std::span<const Engine::FormatArg> args) const;
    void ShowSingleTipWindows(const std::string& content, const std::string& strBtnOK,
                              std::function<void()> callbackOk);
    void ShowDoubleTipWindows(const std::string& content, const std::string& strBtnOK,
                              const std::string& strBtnCancel, std::function<void()> callbackOk,
                              std::function<void()> callbackCancel);
    void HideTip();
    void TipStepByKey(const std::string& key);
    void HideTipStep();

    // ---- Local resource version (readyVersion.cpp) ------------------------------------------

    // ---- Loading bar and progress (readyLoading.cpp) ----------------------------------------
    void ShowUILoading(int step);
    void HideUILoading();

    // ---- Quit dialog, press tween, shader lookup and logo (readyQuit.cpp) -------------------
    void RequestQuitGame();

    // ---- HTTP GET with fallback and the retry unit (readyHttp.cpp) --------------------------
    using HttpSuccess = std::function<void(std::optional<std::vector<uint8_t>> body, Engine::DateTime serverDate)>;
    using HttpFailure = std::function<void()>;
    // One GET: the streaming client first, the engine's request as the fallback; exactly one of
    // the callbacks runs later on the main thread (none when the host is absent or gone).
    void HttpGet(Engine::MonoBehaviour* host, const std::string& strUrl, HttpSuccess onSuccess,
                 HttpFailure onFailure);
    // The server date of a response from its "DATE" header (any case): a date with a zone is that
    // instant in local time, one without is taken as UTC; absent or unreadable, the device's
    // current local time.
    static Engine::DateTime ServerDate(const std::optional<std::string>& dateHeader);

    // ---- Remote configuration and platform codes (readyConf.cpp) ----------------------------
    void LoadConf();
    const std::string& strConfURL() const { return strConfURL_; }
    const std::string& strUpdateURL() const { return strUpdateURL_; }

    // ---- Maintenance and notice windows (readyWindows.cpp) ----------------------------------
    void StartStepByCheckWindowsTip();
    // The version gates' entry; the window check continues here.
    void StartStepByUpdateRes();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Tests reach the component's state through this peer (tests/EngineLauncher/ReadyTestPeer.h).
    friend class ReadyTestPeer;
    friend class ReadyHttpPeer;

    // ---- HTTP GET with fallback and the retry unit (readyHttp.cpp) --------------------------
    static constexpr int WEB_GET_TIMEOUT = 30;
    enum class EN_LOAD_TYPE : int {
        INIT = 0,
        LOADING = 1,
        LOADED = 2,
        LOADERROR = 3,
        LOADWAITCONTINUE = 4,
        TERMINATION = 5,
    };
    // Shared between its owner, the routine and the request's handlers, so a late handler
    // always writes into a live record.
    class RetryHttpGetUnit {
    public:
        std::string url;
        std::string retryTip;
        EN_LOAD_TYPE loadType = EN_LOAD_TYPE::INIT;
        std::optional<std::vector<uint8_t>> bys;
    };
    // Repeats an HttpGet on this component for as long as the user asks for it.
    Engine::Routine RetryHttpGet(std::shared_ptr<RetryHttpGetUnit> unit);
    static Engine::Routine HttpGetFirstAttempt(Engine::WeakRef<Engine::MonoBehaviour> host,
                                               std::string strUrl, HttpSuccess onSuccess,
                                               std::function<void()> fallback);
    static void SendFirstAttempt(Engine::WeakRef<Engine::MonoBehaviour> host, std::string strUrl,
                                 HttpSuccess onSuccess, std::function<void()> fallback);
    static Engine::Routine HttpGetSecondAttempt(std::string strUrl, HttpSuccess onSuccess,
                                                HttpFailure onFailure);
    static void AnswerSecondAttempt(Net::WebRequest& request, const HttpSuccess& onSuccess,
                                    const HttpFailure& onFailure);

    // Frame update: the maintenance tick (readyWindows.cpp).
    void CheckMaintainWindowsTime();

    // ---- Statics ----------------------------------------------------------------------------
    static std::string& osDir();
    static bool& IsInitedStreamingAssets();

    // ---- Instance state, in declaration order (defaults as the component is built) ----------
    std::unordered_map<std::string, std::string> dictManifest;
    int nPlatformCode = 0;
    int nFullPlatformCode = 0;
    std::string m_strLimitAppVersion;
    std::string m_strOptimizeAppVersion;
    std::unordered_map<std::string, int> m_mapLimitResVersion;
    std::string m_strReviewAppVersion;
    std::string m_strAppStoreURL;
    std::string m_strNewsURL;
    std::string m_strChannelSwitchURL;
    std::string m_strServerInfo;
    std::vector<std::string> m_lstWhiteListIP;
    std::vector<std::string> m_lstWhiteListAccount;
    std::string m_ip;
    std::string strUpdateURL_;
    std::string strConfURL_;
    Engine::DateTime dateTimeServerRecv;
    Engine::DateTime dateTimeServerLocal;
    bool IsMaintain = false;
    std::string MaintainContent;
    Engine::DateTime MaintainStart;
    Engine::DateTime MaintainEnd;
    std::unique_ptr<ThirdParty::CBaseTimer> timerMaintain;
    bool IsConfirmMaintain = false;
    bool IsLoginBox = false;
    std::string LoginBoxContent;
    Engine::DateTime LoginBoxStart;
    Engine::DateTime LoginBoxEnd;
    bool IsConfirmLoginBox = false;
    int nResFailCount = 0;
    std::vector<Engine::WeakRef<Engine::Transform>> lstScaleTweenButton;
    // btCurve (the press curve) joins here with the engine's animation curve.
    std::function<void()> m_actionTipWindowsOk;
    std::function<void()> m_actionTipWindowsCancel;
    bool IsLoadingLoadConf = false;
    bool bShowQuitGameUI = false;
    int languageIndex = 3;
    int ResVersion = 1000;
    std::unordered_map<std::string, std::string> dictUIString;
    bool isStartProgress = false;
    float flaseProgressValue = 0;
    Engine::Coroutine flaseProgressCoroutine;
    Engine::Coroutine delayHideLoadingCoroutine;
    float loadingPrecentMax = 1;
    float loadingSpeed = 0.2f;
    bool bSlowSpeedMode = false;
    Engine::Color activeEffect{95 / 255.0f, 164 / 255.0f, 160 / 255.0f, 1};
    Engine::Color disableEffect{152 / 255.0f, 152 / 255.0f, 152 / 255.0f, 1};
    Engine::Color activeEffectBg{117 / 255.0f, 140 / 255.0f, 65 / 255.0f, 1};
    Engine::Coroutine _coroutine;

    // A scene object used without a test in the flow that is missing: logged once at error
    // level, then skipped.
    void ReportMissing(const char* name);
    std::unordered_set<std::string> reportedMissing_;
};
