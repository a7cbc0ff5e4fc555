#include "EngineLauncher/MaintenanceCountdown.h"

#include <string_view>

#include "EngineLauncher/StringKeys.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/UIKit/UISprite.h"

namespace {

using namespace StringKeys;

// The countdown tick and its one-week limit, and the looks of the button fade.
constexpr std::string_view kBackgroundGray = "button_gray";
constexpr std::string_view kBackgroundBlue = "button_blue";
constexpr double kFadeSeconds = 3.0;
constexpr float kMaintainTickSeconds = 1.0f;
constexpr double kCountdownHoursLimit = 168.0;

}  // namespace

void MaintenanceCountdown::Arm() {
    if (!timer_) timer_ = std::make_unique<ThirdParty::CBaseTimer>();
    timer_->Startup(kMaintainTickSeconds);
}

void MaintenanceCountdown::Clear() {
    if (!timer_) return;
    timer_->Clear();
    timer_.reset();
}

void MaintenanceCountdown::Tick() {
    if (!timer_ || !timer_->ToNextTime()) return;
    if (UpdateTime()) return;
    Clear();
    owner_.over();
}

bool MaintenanceCountdown::UpdateTime() {
    UILabel* label = lblMaintainTime_.get();
    if (label == nullptr) missing_->Report("lblMaintainTime");
    const auto show = [label](std::string text) {
        if (label != nullptr) label->SetText(std::move(text));
    };

    const Engine::DateTime now = owner_.serverTime();
    const Engine::DateTime end = owner_.maintainEnd();
    if (now > end) {
        show("");
        return false;
    }
    const Countdown countdown = CountdownFor(end - now);
    if (countdown.key.empty()) {
        show("");
        return true;
    }
    std::vector<Engine::FormatArg> args(countdown.args.begin(), countdown.args.end());
    // A text whose format items do not fit is shown as it stands (and logged) rather than end
    // the countdown.
    show(owner_.text(countdown.key, args));
    return true;
}

MaintenanceCountdown::Countdown MaintenanceCountdown::CountdownFor(Engine::TimeSpan left) {
    if (left.TotalHours() >= kCountdownHoursLimit) return {};
    const int days = left.Days();
    const int hours = left.Hours();
    const int minutes = left.Minutes();
    const int seconds = left.Seconds();
    if (days >= 1) return {KEY_MAINTAIN_TIMEDAY, {days, hours, minutes, seconds}};
    if (hours >= 1) return {KEY_MAINTAIN_TIMEHOUR, {hours, minutes, seconds}};
    if (minutes >= 1) return {KEY_MAINTAIN_TIMEMINUTE, {minutes, seconds}};
    return {KEY_MAINTAIN_TIMESECOND, {seconds}};
}

void MaintenanceCountdown::Fade() {
    if (fade_) host_->StopCoroutine(fade_);
    fade_ = host_->StartCoroutine(DoAlphaAnimation());
}

Engine::Routine MaintenanceCountdown::DoAlphaAnimation() {
    UIButton* button = btnMaintainsYES_.get();
    if (button == nullptr) {
        missing_->Report("btnMaintainsYES");
        co_return;
    }
    // The button's children by position: its label, its background and its decoration.
    Engine::Transform* transform = button->transform();
    const auto child = [transform](int index) -> Engine::GameObject* {
        return index < transform->childCount() ? transform->GetChild(index)->gameObject() : nullptr;
    };
    Engine::WeakRef<UILabel> label = child(0) != nullptr ? child(0)->GetComponent<UILabel>() : nullptr;
    Engine::WeakRef<UISprite> background = child(1) != nullptr ? child(1)->GetComponent<UISprite>() : nullptr;
    Engine::WeakRef<UISprite> decoration = child(2) != nullptr ? child(2)->GetComponent<UISprite>() : nullptr;
    if (!label) missing_->Report("btnMaintainsYES child 0 (label)");
    if (!background) missing_->Report("btnMaintainsYES child 1 (background sprite)");
    if (!decoration) missing_->Report("btnMaintainsYES child 2 (decoration sprite)");

    if (background) background->SetSpriteName(std::string(kBackgroundGray));
    if (label) label->SetEffectColor(disableEffect);
    if (decoration) decoration->SetColor(disableEffect);

    co_await Engine::WaitForSeconds(kFadeSeconds);

    // The pieces may have gone while the routine waited.
    if (background) background->SetSpriteName(std::string(kBackgroundBlue));
    if (label) label->SetEffectColor(activeEffect);
    if (decoration) decoration->SetColor(activeEffectBg);
}
