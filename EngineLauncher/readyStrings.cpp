// The launcher's entry points to its strings (LauncherStrings) and its tip window (TipWindow).

#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

void ready::InitLanguage() { strings_.InitLanguage(); }

void ready::InitUIString() {
    if (const Engine::TextAsset* asset = assetUIString.get()) strings_.Load(asset->text());
}

std::string ready::GetStringByKey(const std::string& key) const { return strings_.Get(key); }

std::string ready::FormatStringByKey(const std::string& key, std::span<const Engine::FormatArg> args) const {
    return strings_.Format(key, args);
}

std::string ready::FormatStringByKeyOrText(const std::string& key,
                                           std::span<const Engine::FormatArg> args) const {
    return strings_.FormatOrText(key, args);
}

void ready::ShowSingleTipWindows(const std::string& content, const std::string& strBtnOK,
                                 std::function<void()> callbackOk) {
    tip_.ShowSingle(TipScene(), content, strBtnOK, std::move(callbackOk), missing_);
}

void ready::ShowDoubleTipWindows(const std::string& content, const std::string& strBtnOK,
                                 const std::string& strBtnCancel, std::function<void()> callbackOk,
                                 std::function<void()> callbackCancel) {
    tip_.ShowDouble(TipScene(), content, strBtnOK, strBtnCancel, std::move(callbackOk),
                    std::move(callbackCancel), missing_);
}

void ready::HideTip() { TipWindow::Hide(TipScene()); }

void ready::OnBtnClickConfirm() { tip_.ClickFirst(); }

void ready::OnBtnClickYES() { tip_.ClickFirst(); }

void ready::OnBtnClickNO() { tip_.ClickSecond(); }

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
    flow_.road().Progress(nDownSize, nAllSize);
    UILabel* label = lblLoadingTip.get();
    if (label == nullptr) {
        ReportMissing("lblLoadingTip");
        return;
    }
    label->SetText(strings_.DownloadProgress(nDownSize, nAllSize));
}

LauncherTips ready::Tips() {
    const Engine::WeakRef<ready> self(this);
    return {
        .stringByKey =
            [self](const std::string& key) {
                const ready* launcher = self.get();
                return launcher != nullptr ? launcher->GetStringByKey(key) : std::string();
            },
        .formatOrText =
            [self](const std::string& key, std::span<const Engine::FormatArg> args) {
                const ready* launcher = self.get();
                return launcher != nullptr ? launcher->FormatStringByKeyOrText(key, args) : std::string();
            },
        .showSingle =
            [self](const std::string& content, const std::string& ok, std::function<void()> onOk) {
                if (ready* launcher = self.get())
                    launcher->ShowSingleTipWindows(content, ok, std::move(onOk));
            },
        .showDouble =
            [self](const std::string& content, const std::string& ok, const std::string& cancel,
                   std::function<void()> onOk, std::function<void()> onCancel) {
                if (ready* launcher = self.get())
                    launcher->ShowDoubleTipWindows(content, ok, cancel, std::move(onOk), std::move(onCancel));
            },
        .hide =
            [self] {
                if (ready* launcher = self.get()) launcher->HideTip();
            },
    };
}
