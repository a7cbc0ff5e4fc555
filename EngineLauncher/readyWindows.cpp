#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Platform/UIKit/UISprite.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Wrapper/LogUtils.h"

namespace {

using ThirdParty::Extensions::LogUtils;
using namespace StringKeys;

// Addresses are ASCII, so an ASCII fold is all the comparison needs.
std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The countdown tick and its one-week limit, and the looks of the button fade.
constexpr std::string_view kBackgroundGray = "button_gray";
constexpr std::string_view kBackgroundBlue = "button_blue";
constexpr double kFadeSeconds = 3.0;
constexpr float kMaintainTickSeconds = 1.0f;
constexpr double kCountdownHoursLimit = 168.0;

}  // namespace

bool ready::IsReviewStoreVersion() const {
    return !conf_.reviewAppVersion.empty() && conf_.reviewAppVersion == GetAppVersion();
}

bool ready::IsWhiteList() const {
    const std::string ip = ToLowerAscii(m_ip);
    const std::string account = ThirdParty::BaseUtil::LoadDecryptString(std::string(MOSSBREWACCOUNTID), "");
    if (!ip.empty()) {
        for (const std::string& entry : conf_.whiteListIP) {
            if (ToLowerAscii(entry) == ip) return true;
        }
    }
    if (account.empty()) return false;
    for (const std::string& entry : conf_.whiteListAccount) {
        if (entry == account) return true;
    }
    return false;
}

bool ready::IsNeedSDKMaintain() {
    if (IsReviewStoreVersion() || !conf_.maintain.on) {
        ClearMaintainTimer();
        return false;
    }
    // White-listed players see the window whenever maintenance is on; their button lets them
    // pass.
    if (IsWhiteList()) {
        if (!maintainWindow_.confirmed) {
            ArmMaintainTimer();
            return true;
        }
        ClearMaintainTimer();
        return false;
    }
    if (TimedWindow::IsOpen(conf_.maintain, GetSDKServerTime())) {
        ArmMaintainTimer();
        return true;
    }
    ClearMaintainTimer();
    return false;
}

bool ready::IsNeedSDKLoginBox() const {
    return !IsReviewStoreVersion() && TimedWindow::IsOpen(conf_.loginBox, GetSDKServerTime());
}

void ready::ArmMaintainTimer() {
    if (!timerMaintain) timerMaintain = std::make_unique<ThirdParty::CBaseTimer>();
    timerMaintain->Startup(kMaintainTickSeconds);
}

void ready::ClearMaintainTimer() {
    if (!timerMaintain) return;
    timerMaintain->Clear();
    timerMaintain.reset();
}

void ready::StartStepByCheckWindowsTip() {
    TimedWindow::Hide(MaintainScene());
    TimedWindow::Hide(LoginBoxScene());
    // While maintenance is due the notice is not considered.
    if (IsNeedSDKMaintain()) {
        HideUILoading();
        ShowMaintainWindows();
        return;
    }
    if (IsNeedSDKLoginBox() && !loginBoxWindow_.confirmed) {
        HideUILoading();
        ShowLoginBoxWindows();
        return;
    }
    StartStepByUpdateRes();
}

void ready::ShowMaintainWindows() {
    const std::string caption = GetStringByKey(IsWhiteList() ? KEY_YES : KEY_REFRESH);
    if (maintainWindow_.Show(MaintainScene(), conf_.maintain.content, caption, missing_)) {
        UpdateMaintainWindowsTime();
    }
}

void ready::ShowLoginBoxWindows() {
    loginBoxWindow_.Show(LoginBoxScene(), conf_.loginBox.content, GetStringByKey(KEY_YES), missing_);
}

bool ready::UpdateMaintainWindowsTime() {
    UILabel* label = lblMaintainTime.get();
    if (label == nullptr) ReportMissing("lblMaintainTime");
    const auto show = [label](std::string text) {
        if (label != nullptr) label->SetText(std::move(text));
    };

    const Engine::DateTime now = GetSDKServerTime();
    if (now > conf_.maintain.end) {
        show("");
        return false;
    }
    const MaintainCountdown countdown = CountdownFor(conf_.maintain.end - now);
    if (countdown.key.empty()) {
        show("");
        return true;
    }
    std::vector<Engine::FormatArg> args(countdown.args.begin(), countdown.args.end());
    // A text whose format items do not fit is shown as it stands (and logged) rather than end
    // the countdown.
    show(FormatStringByKeyOrText(countdown.key, args));
    return true;
}

ready::MaintainCountdown ready::CountdownFor(Engine::TimeSpan left) {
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

void ready::CheckMaintainWindowsTime() {
    if (!timerMaintain || !timerMaintain->ToNextTime()) return;
    if (UpdateMaintainWindowsTime()) return;
    // The maintenance is over: ask the server whether the launch may go on.
    ClearMaintainTimer();
    LoadConf();
}

void ready::OnBtnClickMaintainYES() {
    maintainWindow_.confirmed = true;
    LoadConf();
    if (_coroutine) StopCoroutine(_coroutine);
    _coroutine = StartCoroutine(DoAlphaAnimation());
}

void ready::OnBtnClickLoginBoxYES() {
    loginBoxWindow_.confirmed = true;
    StartStepByCheckWindowsTip();
}

Engine::Routine ready::DoAlphaAnimation() {
    UIButton* button = btnMaintainsYES.get();
    if (button == nullptr) {
        ReportMissing("btnMaintainsYES");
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
    if (!label) ReportMissing("btnMaintainsYES child 0 (label)");
    if (!background) ReportMissing("btnMaintainsYES child 1 (background sprite)");
    if (!decoration) ReportMissing("btnMaintainsYES child 2 (decoration sprite)");

    if (background) background->SetSpriteName(std::string(kBackgroundGray));
    if (label) label->SetEffectColor(disableEffect);
    if (decoration) decoration->SetColor(disableEffect);

    co_await Engine::WaitForSeconds(kFadeSeconds);

    // The pieces may have gone while the routine waited.
    if (background) background->SetSpriteName(std::string(kBackgroundBlue));
    if (label) label->SetEffectColor(activeEffect);
    if (decoration) decoration->SetColor(activeEffectBg);
}
