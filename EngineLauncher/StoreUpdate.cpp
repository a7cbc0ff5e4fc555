#include "EngineLauncher/StoreUpdate.h"

#include <optional>
#include <span>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/LauncherHttp.h"
#include "EngineLauncher/StoreUpdateDocument.h"
#include "EngineLauncher/StringKeys.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::ThirdPartyWrapper;
using ThirdParty::Extensions::LogUtils;
using namespace StringKeys;

void StoreUpdate::OnNewVersionBigVersionUpdate() {
    owner_.hideLoading();
    owner_.tips.showSingle(
        owner_.tips.stringByKey(KEY_BIGVERSIONUPDATE), owner_.tips.stringByKey(KEY_YES),
        WhileAlive([](StoreUpdate& store) { store.OnConfirmNewVersionBigVersionUpdate(); }));
}

void StoreUpdate::OnOptimizeVersionBigVersionUpdate() {
    owner_.hideLoading();
    owner_.tips.showDouble(
        owner_.tips.stringByKey(KEY_BIGVERSIONUPDATE), owner_.tips.stringByKey(KEY_YES),
        owner_.tips.stringByKey(KEY_NO_UPDATE),
        WhileAlive([](StoreUpdate& store) { store.OnConfirmNewVersionBigVersionUpdate(); }),
        WhileAlive([](StoreUpdate& store) { store.OnCancelNewVersionBigVersionUpdate(); }));
}

void StoreUpdate::OnCancelNewVersionBigVersionUpdate() {
    owner_.tips.hide();
    owner_.declined();
}

void StoreUpdate::OnConfirmNewVersionBigVersionUpdate() {
    ThirdPartyWrapper* wrapper = ThirdPartyWrapper::Instance();
    if (wrapper->IsUpdateGameAvailable()) {
        wrapper->UpdateGame(nullptr, WhileAlive([](StoreUpdate& store) {
                                store.OnConfirmNewVersionBigVersionUpdateWithInside();
                            }));
        return;
    }
    wrapper->GetDownloadUrl(
        [this, host = Engine::WeakRef<Engine::MonoBehaviour>(host_)](const std::optional<std::string>& url) {
            if (host.get() == nullptr) return;
            if (!url || url->empty()) {
                OnConfirmNewVersionBigVersionUpdateWithInside();
                return;
            }
            ThirdPartyWrapper::OpenURL(*url);
        });
}

void StoreUpdate::OnConfirmNewVersionBigVersionUpdateWithInside() {
    const Engine::WeakRef<Engine::MonoBehaviour> host(host_);
    LauncherHttp::Get(
        host_, owner_.appStoreURL(),
        [this, host](std::optional<std::vector<uint8_t>> body, Engine::DateTime) {
            if (host.get() == nullptr) return;
            if (!body) {
                ShowStoreUpdateDocumentFail();
                return;
            }
            OnStoreUpdateDocument(*body);
        },
        [this, host] {
            if (host.get() == nullptr) return;
            LogUtils::LogError("OnConfirmNewVersionBigVersionUpdate HttpError");
            ShowStoreUpdateDocumentFail();
        });
}

// Replaces the update tip, so "NoUpdate" is no longer offered; "Yes" takes the store road again.
void StoreUpdate::ShowStoreUpdateDocumentFail() {
    owner_.tips.showSingle(
        owner_.tips.stringByKey(KEY_LOADRESFAIL), owner_.tips.stringByKey(KEY_YES),
        WhileAlive([](StoreUpdate& store) { store.OnConfirmNewVersionBigVersionUpdate(); }));
}

void StoreUpdate::OnStoreUpdateDocument(const std::vector<uint8_t>& body) {
    const std::optional<std::string> text = CI::GetUTF8StringWithoutBom(std::span<const uint8_t>(body));
    // Not a document for us: the update tip stays as it is.
    const std::optional<Launcher::StoreUpdateChoice> choice = Launcher::ChooseStoreUpdate(
        text.value_or(""), [] { return ThirdPartyWrapper::Instance()->GetVariant(); });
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
            owner_.tips.showSingle(
                action.first.empty() ? owner_.tips.stringByKey(KEY_BIGVERSIONUPDATECOMMON) : action.first,
                owner_.tips.stringByKey(KEY_YES),
                WhileAlive([](StoreUpdate& store) { store.owner_.exitApp(); }));
            break;
    }
}
