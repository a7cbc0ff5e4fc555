// App version gates: the gates' check is here, their tips and the store road in StoreUpdate.
#include <functional>
#include <string>
#include <utility>

#include "EngineLauncher/StoreUpdate.h"
#include "EngineLauncher/VersionText.h"
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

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
            store_.OnNewVersionBigVersionUpdate();
            break;
        case AppVersionGate::Optional:
            store_.OnOptimizeVersionBigVersionUpdate();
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

StoreUpdate::Owner ready::StoreOwner() {
    const Engine::WeakRef<ready> self(this);
    return {
        .tips = Tips(),
        .hideLoading = WhileAlive([](ready& launcher) { launcher.HideUILoading(); }),
        .appStoreURL = [self] { return self ? self->conf_.appStoreURL : std::string(); },
        .declined = WhileAlive([](ready& launcher) { launcher.OnLoadSuitableResVersion(); }),
        .exitApp = WhileAlive([](ready& launcher) { launcher.OnConfirmExitApp(); }),
    };
}
