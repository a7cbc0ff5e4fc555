#include <algorithm>
#include <array>
#include <string>

#include "EngineLauncher/UIStringTable.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/FormatException.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/TextUtil.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::Extensions::LogUtils;



void ready::InitLanguage() {
    // The launcher ships one language: neither the stored preference nor the device language
    // changes the suffix.
    languageIndex = 3;
}

void ready::InitUIString() {
    if (!dictUIString.empty()) return;
    const Engine::TextAsset* asset = assetUIString.get();
    if (asset == nullptr) return;
    Launcher::ParseUIString(asset->text(), dictUIString);
}

std::string ready::GetStringByKey(const std::string& key) const {
    if (auto it = dictUIString.find(key + "_" + std::to_string(languageIndex)); it != dictUIString.end()) {
        return it->second;
    }
    if (auto it = dictUIString.find(key); it != dictUIString.end()) return it->second;
    return {};
}

std::string ready::FormatStringByKey(const std::string& key, std::span<const Engine::FormatArg> args) const {
    const std::string text = GetStringByKey(key);
    if (text.empty()) return {};
    return Engine::StringFormat::Format(text, args);
}

std::string ready::FormatStringByKeyOrText(const std::string& key,
                                           std::span<const Engine::FormatArg> args) const {
    try {
        return FormatStringByKey(key, args);
    } catch (const Engine::FormatException& e) {
        LogUtils::LogError("FormatStringByKey " + Engine::LogText::Escape(key) + ": " + e.what());
        return GetStringByKey(key);
    }
}

void ready::ShowTipCaption(const Engine::WeakRef<UIButton>& button, const char* name,
                           const std::string& text) {
    if (!button) return;  // reported when the component woke
    if (UILabel* label = ButtonTextLabel(button, name)) label->SetText(text);
}

void ready::ShowTipLayout(const std::string& content, bool twoButtons) {
    if (auto* tip = goTip.get()) {
        tip->SetActive(true);
    } else {
        ReportMissing("goTip");
    }
    if (auto* label = lblTip.get()) {
        label->SetText(content);
    } else {
        ReportMissing("lblTip");
    }
    if (auto* button = btnTipConfirm.get()) button->gameObject()->SetActive(!twoButtons);
    if (auto* button = btnTipYES.get()) button->gameObject()->SetActive(twoButtons);
    if (auto* button = btnTipNO.get()) button->gameObject()->SetActive(twoButtons);
}

void ready::ShowSingleTipWindows(const std::string& content, const std::string& strBtnOK,
                                 std::function<void()> callbackOk) {
    ShowTipLayout(content, /*twoButtons=*/false);
    ShowTipCaption(btnTipConfirm, "btnTipConfirm", strBtnOK);
    m_actionTipWindowsOk = std::move(callbackOk);
    m_actionTipWindowsCancel = nullptr;
}

void ready::ShowDoubleTipWindows(const std::string& content, const std::string& strBtnOK,
                                 const std::string& strBtnCancel, std::function<void()> callbackOk,
                                 std::function<void()> callbackCancel) {
    ShowTipLayout(content, /*twoButtons=*/true);
    ShowTipCaption(btnTipYES, "btnTipYES", strBtnOK);
    ShowTipCaption(btnTipNO, "btnTipNO", strBtnCancel);
    m_actionTipWindowsOk = std::move(callbackOk);
    m_actionTipWindowsCancel = std::move(callbackCancel);
}

void ready::HideTip() {
    if (auto* tip = goTip.get()) tip->SetActive(false);
}

// A click runs the stored action and leaves the window and the actions alone: each action
// decides whether the tip goes. The action is copied first, since it may store a new one.
void ready::OnBtnClickConfirm() {
    if (auto action = m_actionTipWindowsOk) action();
}

void ready::OnBtnClickYES() {
    if (auto action = m_actionTipWindowsOk) action();
}

void ready::OnBtnClickNO() {
    if (auto action = m_actionTipWindowsCancel) action();
}

void ready::OnConfirmExitApp() {
    HideTip();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

void ready::TipStepByKey(const std::string& key) {
    if (auto* label = lblLoadingTip.get()) label->SetText(GetStringByKey(key));
}

void ready::HideTipStep() {
    if (auto* label = lblLoadingTip.get()) label->SetText(std::string());
}

void ready::OnNewVersionPointDownSync(int64_t nDownSize, int64_t nAllSize) {
    const int64_t total = nAllSize == 0 ? 1 : nAllSize;
    const float received = static_cast<float>(nDownSize) / 1024.0f / 1024.0f;
    const float all = static_cast<float>(total) / 1024.0f / 1024.0f;
    const float ratio = received / all;
    const float percent = std::clamp(ratio, 0.0f, 1.0f) * 100.0f;
    UILabel* label = lblLoadingTip.get();
    if (label == nullptr) {
        ReportMissing("lblLoadingTip");
        return;
    }
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(percent)};
    label->SetText(FormatStringByKeyOrText(KEY_UPDATERESDOWNSYNC, args));
}
