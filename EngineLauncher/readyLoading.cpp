/*
 * Moves a fake loading bar: a frame-by-frame routine pushes a fraction toward a target and writes
 * it to a label as a percentage. ShowProgress starts that routine and HideProgress stops it,
 * sharing a running flag and a coroutine handle. Callers steer the bar through its target and
 * speed, which the routine reads anew on each step, so a change takes effect while the bar is
 * moving.
 */
#include <cmath>

#include "EngineLauncher/ready.h"
#include "Platform/Engine/Time.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Wrapper/Utils.h"

namespace {

// A boxed value's text form read as a float, 0 when it is not a number.
float ParseBoxed(const Engine::FormatArg& value) {
    return ThirdParty::Extensions::Utils::GetFloat(Engine::StringFormat::ToString(value));
}

}  // namespace

std::string ready::ProgressText(float value) { return Engine::Format("{0:#.#}%", value * 100.0f); }

void ready::ShowUILoading(int step) {
    if (auto* loading = goLoading.get()) loading->SetActive(true);
    ShowProgress(step);
}

void ready::HideUILoading() {
    if (auto* loading = goLoading.get()) loading->SetActive(false);
    HideProgress();
}

void ready::ShowProgress(int step) {
    Engine::GameObject* progress = goLoadingprogress.get();
    if (progress == nullptr) return;
    progress->SetActive(true);
    isStartProgress = true;
    // Step 1 starts from zero with a target of 0.5. Another step keeps the current value and
    // target, so the bar carries on from where it stood.
    if (step == 1) {
        flaseProgressValue = 0;
        loadingPrecentMax = 0.5f;
        bSlowSpeedMode = ThirdParty::BaseUtil::LoadDecryptString(std::string(MOSSBREWACCOUNTID), "").empty();
    }
    // Two live routines would each advance the bar in the same frame, so the earlier one is
    // stopped first.
    if (flaseProgressCoroutine) StopCoroutine(flaseProgressCoroutine);
    flaseProgressCoroutine = StartCoroutine(FalseProgress());
}

void ready::HideProgress() {
    Engine::GameObject* progress = goLoadingprogress.get();
    if (progress == nullptr) return;
    isStartProgress = false;
    progress->SetActive(false);
    if (flaseProgressCoroutine) StopCoroutine(flaseProgressCoroutine);
    flaseProgressCoroutine = Engine::Coroutine();
}

Engine::Routine ready::FalseProgress() {
    // The first step moves the bar without looking at the target, so a restarted bar always
    // shows one step of motion.
    if (!isStartProgress) co_return;
    AdvanceFalseProgress();
    co_await Engine::NextFrame();
    // Ends within 0.01 of the target: with 0.5 the loop stops at about 0.49.
    while (flaseProgressValue < loadingPrecentMax - 0.01f && isStartProgress) {
        AdvanceFalseProgress();
        co_await Engine::NextFrame();
    }
}

void ready::AdvanceFalseProgress() {
    float speed = loadingSpeed;
    if (bSlowSpeedMode) speed *= 0.7f;
    // Ten times slower once the bar is close to its target.
    if (flaseProgressValue / loadingPrecentMax >= 0.9f) speed /= 10;
    // With a speed of 0.3 and a frame of 0.02 s the step is 0.006, or 0.0042 in slow mode. For a
    // target of 0.75 the tenfold cut starts at 0.675.
    const float delta = static_cast<float>(Engine::Time::deltaTime()) * speed;
    const float target = loadingPrecentMax;
    float value = flaseProgressValue;
    if (std::fabs(target - value) <= delta) {
        value = target;
    } else {
        value += target > value ? delta : -delta;
    }
    SetReadyProgressValue(value);
}

void ready::SetReadyProgressValue(const Engine::FormatArg& value) {
    const float v = std::holds_alternative<float>(value.value()) ? std::get<float>(value.value()) : ParseBoxed(value);
    // Stored before the label is looked up, so the bar's value advances even when the label is
    // missing.
    flaseProgressValue = v;
    Engine::GameObject* progress = goLoadingprogress.get();
    UILabel* label = progress != nullptr ? progress->GetComponent<UILabel>() : nullptr;
    if (label == nullptr) {
        ReportMissing("goLoadingprogress label");
        return;
    }
    label->SetText(ProgressText(v));
}

void ready::SetReadyProgressMax(const Engine::FormatArg& value) { loadingPrecentMax = ParseBoxed(value); }

void ready::SetReadyProgressSpeed(const Engine::FormatArg& value) { loadingSpeed = ParseBoxed(value); }

void ready::DelayHideLoading(const Engine::FormatArg& value) {
    SetReadyProgressValue(ParseBoxed(value));
    if (delayHideLoadingCoroutine) StopCoroutine(delayHideLoadingCoroutine);
    delayHideLoadingCoroutine = StartCoroutine(DelayHide());
}

Engine::Routine ready::DelayHide() {
    co_await Engine::WaitForSeconds(0.2);
    // Cleared first, so a later DelayHideLoading does not try to stop this finished routine.
    delayHideLoadingCoroutine = Engine::Coroutine();
    HideUILoading();
}

void ready::ForceHideLoading() { HideProgress(); }

void ready::ShowProgressToLogin() {
    // Set before the bar starts, because step 2 leaves the target alone; step 1 would put it back
    // to 0.5.
    loadingPrecentMax = 0.75f;
    loadingSpeed = 0.3f;
    ShowUILoading(2);
}
