#pragma once

// Reads and drives the launcher component's private state for tests. Befriended by `ready`.

#include <functional>
#include <string>
#include <unordered_map>

#include "EngineLauncher/ready.h"

class ReadyTestPeer {
public:
    static int languageIndex(const ready& r) { return r.strings_.languageIndex(); }
    static void SetLanguageIndex(ready& r, int index) { r.strings_.SetLanguageIndex(index); }
    static const LauncherStrings::Table& dictUIString(const ready& r) { return r.strings_.table(); }
    static bool IsConfirmMaintain(const ready& r) { return r.maintainWindow_.confirmed; }
    static bool IsConfirmLoginBox(const ready& r) { return r.loginBoxWindow_.confirmed; }
    static void SetConfirmations(ready& r, bool maintain, bool loginBox) {
        r.maintainWindow_.confirmed = maintain;
        r.loginBoxWindow_.confirmed = loginBox;
    }
    static bool IsInitedStreamingAssets() { return ready::IsInitedStreamingAssets(); }
    static std::function<void()>& StreamingAssetsInit() { return ready::StreamingAssetsInit(); }
    static bool HasTipActions(const ready& r) {
        return static_cast<bool>(r.tip_.firstAction()) || static_cast<bool>(r.tip_.secondAction());
    }
    static bool HasCancelAction(const ready& r) { return static_cast<bool>(r.tip_.secondAction()); }
    static bool bShowQuitGameUI(const ready& r) { return r.bShowQuitGameUI; }
    static const Engine::AnimationCurve& btCurve(const ready& r) { return r.press_.curve(); }
    static size_t PressesRunning(const ready& r) { return r.press_.running(); }
    static Engine::Shader* GetShader(const ready& r, const std::string& name) { return r.GetShader(name); }
    static float flaseProgressValue(const ready& r) { return r.loading_.state().flaseProgressValue; }
    static float loadingPrecentMax(const ready& r) { return r.loading_.state().loadingPrecentMax; }
    static float loadingSpeed(const ready& r) { return r.loading_.state().loadingSpeed; }
    static bool bSlowSpeedMode(const ready& r) { return r.loading_.state().bSlowSpeedMode; }
    static bool isStartProgress(const ready& r) { return r.loading_.state().isStartProgress; }
    static void ShowSingleTipWindows(ready& r, const std::string& content, const std::string& ok,
                                     std::function<void()> action) {
        r.ShowSingleTipWindows(content, ok, std::move(action));
    }
    static void OnNewVersionPointDownSync(ready& r, int64_t done, int64_t all) {
        r.OnNewVersionPointDownSync(done, all);
    }
    static void OnConfirmExitApp(ready& r) { r.OnConfirmExitApp(); }
    static void UpdateLogo(ready& r) { r.UpdateLogo(); }
};
