// App version gates and store update.
#include <optional>
#include <string>
#include <vector>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/StoreUpdateDocument.h"
#include "EngineLauncher/VersionText.h"
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::ThirdPartyWrapper;
using ThirdParty::Extensions::LogUtils;
using namespace StringKeys;

void ready::StartStepByUpdateRes() {
    LogUtils::Log("StartStepByUpdateRes");
    ShowUILoading(2);
    HideTip();
    if (GetPlatform() == PLATFORM_CODE_GENERAL) {
        OnUpdateResSuccess();
        return;
    }
    switch (CheckAppVersionGate(GetAppVersion(), conf_.limitAppVersion, conf_.optimizeAppVersion)) {
        case AppVersionGate::Forced:
            OnNewVersionBigVersionUpdate();
            break;
        case AppVersionGate::Optional:
            OnOptimizeVersionBigVersionUpdate();
            break;
        case AppVersionGate::None:
            OnLoadSuitableResVersion();
            break;
    }
}

ready::AppVersionGate ready::CheckAppVersionGate(const std::string& appVersion, const std::string& limit,
                                                 const std::string& optimize) {
    if (!limit.empty() && Launcher::CompareVersion(appVersion, limit) > 0) return AppVersionGate::Forced;
    if (!optimize.empty() && Launcher::CompareVersion(appVersion, optimize) > 0) return AppVersionGate::Optional;
    return AppVersionGate::None;
}

void ready::OnNewVersionBigVersionUpdate() {
    HideUILoading();
    ShowSingleTipWindows(GetStringByKey(KEY_BIGVERSIONUPDATE), GetStringByKey(KEY_YES),
                         WhileAlive([](ready& launcher) { launcher.OnConfirmNewVersionBigVersionUpdate(); }));
}

void ready::OnOptimizeVersionBigVersionUpdate() {
    HideUILoading();
    ShowDoubleTipWindows(GetStringByKey(KEY_BIGVERSIONUPDATE), GetStringByKey(KEY_YES),
                         GetStringByKey(KEY_NO_UPDATE),
                         WhileAlive([](ready& launcher) { launcher.OnConfirmNewVersionBigVersionUpdate(); }),
                         WhileAlive([](ready& launcher) { launcher.OnCancelNewVersionBigVersionUpdate(); }));
}

void ready::OnCancelNewVersionBigVersionUpdate() {
    HideTip();
    OnLoadSuitableResVersion();
}

// The update tip stays up on every road: the player may come back from the store or the
// browser and choose again.
void ready::OnConfirmNewVersionBigVersionUpdate() {
    ThirdPartyWrapper* wrapper = ThirdPartyWrapper::Instance();
    if (wrapper->IsUpdateGameAvailable()) {
        wrapper->UpdateGame(nullptr, WhileAlive([](ready& launcher) {
                                launcher.OnConfirmNewVersionBigVersionUpdateWithInside();
                            }));
        return;
    }
    wrapper->GetDownloadUrl([self = Engine::WeakRef<ready>(this)](const std::optional<std::string>& url) {
        ready* launcher = self.get();
        if (launcher == nullptr) return;
        if (!url || url->empty()) {
            launcher->OnConfirmNewVersionBigVersionUpdateWithInside();
            return;
        }
        ThirdPartyWrapper::OpenURL(*url);
    });
}

void ready::OnConfirmNewVersionBigVersionUpdateWithInside() {
    const Engine::WeakRef<ready> self(this);
    HttpGet(
        this, conf_.appStoreURL,
        [self](std::optional<std::vector<uint8_t>> body, Engine::DateTime) {
            ready* launcher = self.get();
            if (launcher == nullptr) return;
            if (!body) {
                launcher->ShowStoreUpdateDocumentFail();
                return;
            }
            launcher->OnStoreUpdateDocument(*body);
        },
        [self] {
            ready* launcher = self.get();
            if (launcher == nullptr) return;
            LogUtils::LogError("OnConfirmNewVersionBigVersionUpdate HttpError");
            launcher->ShowStoreUpdateDocumentFail();
        });
}

// Replaces the update tip, so "NoUpdate" is no longer offered; "Yes" takes the store road again.
void ready::ShowStoreUpdateDocumentFail() {
    ShowSingleTipWindows(GetStringByKey(KEY_LOADRESFAIL), GetStringByKey(KEY_YES),
                         WhileAlive([](ready& launcher) { launcher.OnConfirmNewVersionBigVersionUpdate(); }));
}

void ready::OnStoreUpdateDocument(const std::vector<uint8_t>& body) {
    const std::optional<std::string> text = CI::GetUTF8StringWithoutBom(std::span<const uint8_t>(body));
    // Not a document for us: the update tip stays as it is.
    const std::optional<Launcher::StoreUpdateChoice> choice =
        Launcher::ChooseStoreUpdate(text.value_or(""), [] { return ThirdPartyWrapper::Instance()->GetVariant(); });
    if (!choice) return;
    const Launcher::StoreUpdateAction action = Launcher::StoreUpdateActionFor(*choice);
    switch (action.kind) {
        case Launcher::StoreUpdateAction::Kind::JumpToAppStore:
            CI::JumpToAppStore(action.first, action.second);
            break;
        case Launcher::StoreUpdateAction::Kind::OpenURL:
            ThirdPartyWrapper::OpenURL(action.first);
            break;
        case Launcher::StoreUpdateAction::Kind::Message:
            ShowSingleTipWindows(
                action.first.empty() ? GetStringByKey(KEY_BIGVERSIONUPDATECOMMON) : action.first,
                GetStringByKey(KEY_YES), WhileAlive([](ready& launcher) { launcher.OnConfirmExitApp(); }));
            break;
    }
}


