#pragma once

// The loading screen and its progress display. While the bar is shown, a routine on the host
// moves its value toward the target by the speed per second of game time (seven tenths of it
// for a player without a stored account, a tenth of it once the value is within nine tenths of
// the target) and ends just short of the target; the game moves the value, the target and the
// speed through the launcher's progress operations, and hides the screen at once or after a
// short delay. The percentage shows on the progress object's label.
//
//   LoadingBar bar(launcher, launcher.goLoading, launcher.goLoadingprogress, missing);
//   bar.Show(1);                      // from 0 toward one half
//   bar.SetMax(0.8f);
//   bar.DelayHide(1.0f);              // shows 100%, hides 0.2 s later
//
// The scene references are the host's own fields, read at each use. The routines run on the
// host, so they end when it is disabled or destroyed. Main thread.

#include <string>

#include "EngineLauncher/MissingSceneObjects.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/StringFormat.h"

class LoadingBar {
public:
    struct State {
        bool isStartProgress = false;
        float flaseProgressValue = 0;
        float loadingPrecentMax = 1;
        float loadingSpeed = 0.2f;
        // No stored account: the bar runs at seven tenths of its speed.
        bool bSlowSpeedMode = false;
    };

    LoadingBar(Engine::MonoBehaviour& host, const Engine::WeakRef<Engine::GameObject>& goLoading,
               const Engine::WeakRef<Engine::GameObject>& goLoadingprogress, MissingSceneObjects& missing)
        : host_(&host), goLoading_(goLoading), goLoadingprogress_(goLoadingprogress), missing_(&missing) {}
    // Bound to its host and its fields: a copy would run on the original's.
    LoadingBar(const LoadingBar&) = delete;
    LoadingBar& operator=(const LoadingBar&) = delete;

    const State& state() const { return state_; }

    // Shows the screen and the bar and (re)starts the bar's routine; step 1 starts from 0 toward
    // one half.
    void Show(int step);
    // Hides the screen and the bar; the bar keeps its value, target and speed.
    void Hide();
    // Hides the bar alone and leaves the screen up.
    void ForceHide() { HideProgress(); }
    // The bar runs on toward three quarters at 0.3 per second.
    void ShowToLogin();

    // The game's operations: each takes a boxed value whose text form is read as a float (0 when
    // it is not a number); a float is taken as it is.
    void SetValue(const Engine::FormatArg& value);
    void SetMax(const Engine::FormatArg& value);
    void SetSpeed(const Engine::FormatArg& value);
    // Shows the value, then hides the screen 0.2 s of game time later; a later call restarts
    // the wait.
    void DelayHide(const Engine::FormatArg& value);

    // The percentage text of a progress fraction: "#.#" of the percent, then "%".
    static std::string ProgressText(float value);

private:
    void ShowProgress(int step);
    void HideProgress();
    // Sets the value and shows it on the progress label (reported once when there is none).
    void ShowValue(float value);
    Engine::Routine FalseProgress();
    void AdvanceFalseProgress();
    Engine::Routine DelayHideRoutine();

    Engine::MonoBehaviour* host_;
    const Engine::WeakRef<Engine::GameObject>& goLoading_;
    const Engine::WeakRef<Engine::GameObject>& goLoadingprogress_;
    MissingSceneObjects* missing_;
    State state_;
    Engine::Coroutine flaseProgressCoroutine;
    Engine::Coroutine delayHideLoadingCoroutine;
};
