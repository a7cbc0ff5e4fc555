#include "EngineLauncher/LoadingBar.h"

#include <cmath>
#include <string>
#include <variant>

#include "Platform/Engine/Time.h"
#include "Platform/UIKit/UILabel.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Wrapper/Utils.h"

namespace {

// The stored account's key; a player without one gets the slow bar.
constexpr char kAccountKey[] = "mossbrewaccountid";

// A boxed value's text form read as a float, 0 when it is not a number.
float ParseBoxed(const Engine::FormatArg& value) {
    return ThirdParty::Extensions::Utils::GetFloat(Engine::StringFormat::ToString(value));
}

}  // namespace

std::string LoadingBar::ProgressText(float value) { return Engine::Format("{0:#.#}%", value * 100.0f); }

void LoadingBar::Show(int step) {
    if (auto* loading = goLoading_.get()) loading->SetActive(true);
    ShowProgress(step);
}

void LoadingBar::Hide() {
    if (auto* loading = goLoading_.get()) loading->SetActive(false);
    HideProgress();
}

void LoadingBar::ShowProgress(int step) {
    Engine::GameObject* progress = goLoadingprogress_.get();
    if (progress == nullptr) return;
    progress->SetActive(true);
    state_.isStartProgress = true;
    if (step == 1) {
        state_.flaseProgressValue = 0;
        state_.loadingPrecentMax = 0.5f;
        state_.bSlowSpeedMode = ThirdParty::BaseUtil::LoadDecryptString(kAccountKey, "").empty();
    }
    if (flaseProgressCoroutine) host_->StopCoroutine(flaseProgressCoroutine);
    flaseProgressCoroutine = host_->StartCoroutine(FalseProgress());
}

void LoadingBar::HideProgress() {
    Engine::GameObject* progress = goLoadingprogress_.get();
    if (progress == nullptr) return;
    state_.isStartProgress = false;
    progress->SetActive(false);
    if (flaseProgressCoroutine) host_->StopCoroutine(flaseProgressCoroutine);
    flaseProgressCoroutine = Engine::Coroutine();
}

Engine::Routine LoadingBar::FalseProgress() {
    // The first step moves the bar without looking at the target, so a restarted bar always
    // shows one step of motion.
    if (!state_.isStartProgress) co_return;
    AdvanceFalseProgress();
    co_await Engine::NextFrame();
    while (state_.flaseProgressValue < state_.loadingPrecentMax - 0.01f && state_.isStartProgress) {
        AdvanceFalseProgress();
        co_await Engine::NextFrame();
    }
}

void LoadingBar::AdvanceFalseProgress() {
    float speed = state_.loadingSpeed;
    if (state_.bSlowSpeedMode) speed *= 0.7f;
    // Ten times slower once the bar is close to its target.
    if (state_.flaseProgressValue / state_.loadingPrecentMax >= 0.9f) speed /= 10;
    const float delta = static_cast<float>(Engine::Time::deltaTime()) * speed;
    const float target = state_.loadingPrecentMax;
    float value = state_.flaseProgressValue;
    if (std::fabs(target - value) <= delta) {
        value = target;
    } else {
        value += target > value ? delta : -delta;
    }
    ShowValue(value);
}

void LoadingBar::SetValue(const Engine::FormatArg& value) {
    ShowValue(std::holds_alternative<float>(value.value()) ? std::get<float>(value.value())
                                                           : ParseBoxed(value));
}

void LoadingBar::ShowValue(float value) {
    state_.flaseProgressValue = value;
    Engine::GameObject* progress = goLoadingprogress_.get();
    UILabel* label = progress != nullptr ? progress->GetComponent<UILabel>() : nullptr;
    if (label == nullptr) {
        missing_->Report("goLoadingprogress label");
        return;
    }
    label->SetText(ProgressText(value));
}

void LoadingBar::SetMax(const Engine::FormatArg& value) { state_.loadingPrecentMax = ParseBoxed(value); }

void LoadingBar::SetSpeed(const Engine::FormatArg& value) { state_.loadingSpeed = ParseBoxed(value); }

void LoadingBar::DelayHide(const Engine::FormatArg& value) {
    ShowValue(ParseBoxed(value));
    if (delayHideLoadingCoroutine) host_->StopCoroutine(delayHideLoadingCoroutine);
    delayHideLoadingCoroutine = host_->StartCoroutine(DelayHideRoutine());
}

Engine::Routine LoadingBar::DelayHideRoutine() {
    co_await Engine::WaitForSeconds(0.2);
    delayHideLoadingCoroutine = Engine::Coroutine();
    Hide();
}

void LoadingBar::ShowToLogin() {
    state_.loadingPrecentMax = 0.75f;
    state_.loadingSpeed = 0.3f;
    Show(2);
}
