#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EngineLauncher/ready.h"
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
        countdown_.Clear();
        return false;
    }
    // White-listed players see the window whenever maintenance is on; their button lets them
    // pass.
    if (IsWhiteList()) {
        if (!maintainWindow_.confirmed) {
            countdown_.Arm();
            return true;
        }
        countdown_.Clear();
        return false;
    }
    if (TimedWindow::IsOpen(conf_.maintain, GetSDKServerTime())) {
        countdown_.Arm();
        return true;
    }
    countdown_.Clear();
    return false;
}

bool ready::IsNeedSDKLoginBox() const {
    return !IsReviewStoreVersion() && TimedWindow::IsOpen(conf_.loginBox, GetSDKServerTime());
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
        countdown_.UpdateTime();
    }
}

void ready::ShowLoginBoxWindows() {
    loginBoxWindow_.Show(LoginBoxScene(), conf_.loginBox.content, GetStringByKey(KEY_YES), missing_);
}

void ready::OnBtnClickMaintainYES() {
    maintainWindow_.confirmed = true;
    LoadConf();
    countdown_.Fade();
}

void ready::OnBtnClickLoginBoxYES() {
    loginBoxWindow_.confirmed = true;
    StartStepByCheckWindowsTip();
}

MaintenanceCountdown::Owner ready::CountdownOwner() {
    const Engine::WeakRef<ready> self(this);
    return {
        .serverTime = [self] { return self ? self->GetSDKServerTime() : Engine::DateTime::Now(); },
        .maintainEnd = [self] { return self ? self->conf_.maintain.end : Engine::DateTime::Now(); },
        .text =
            [self](const std::string& key, std::span<const Engine::FormatArg> args) {
                return self ? self->FormatStringByKeyOrText(key, args) : std::string();
            },
        .over = WhileAlive([](ready& launcher) { launcher.LoadConf(); }),
    };
}
