// Update download, unpack, failure handling and repair.
#include <algorithm>
#include <array>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/ready.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::TDAnalyticsWrapper;
using ThirdParty::Extensions::LogUtils;

void ready::OnNewVersionCheckUpdate(int nServerResVersion, const std::string& strResPackageName,
                                    int nResPackageSize) {
    if (nResPackageSize == 0) {
        LogUtils::LogError("OnNewVersionCheckUpdate Fail By nResPackageSize Error");
        CheckUpdateResFail();
        return;
    }
    HideUILoading();
    if (CI::IsWIFI()) {
        OnConfirmNewVersionCheckUpdate(nServerResVersion, strResPackageName, nResPackageSize);
        return;
    }
    const float megabytes = std::max(static_cast<float>(nResPackageSize) / 1024.0f / 1024.0f, 0.01f);
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(megabytes)};
    ShowDoubleTipWindows(
        FormatStringByKeyOrText(KEY_UPDATERESSIZETIP, args), GetStringByKey(KEY_YES), GetStringByKey(KEY_QUIT),
        WhileAlive([nServerResVersion, strResPackageName, nResPackageSize](ready& launcher) {
            launcher.OnConfirmNewVersionCheckUpdate(nServerResVersion, strResPackageName, nResPackageSize);
        }),
        WhileAlive([](ready& launcher) { launcher.OnCancelNewVersionCheckUpdate(); }));
}

void ready::OnConfirmNewVersionCheckUpdate(int nServerResVersion, const std::string& strResPackageName,
                                           int nResPackageSize) {
    TDAnalyticsWrapper::Instance().UpdateResDownload();
    HideTip();
    RunDownloadUpdateRes(this, nServerResVersion, strResPackageName, nResPackageSize);
}

void ready::OnCancelNewVersionCheckUpdate() {
    HideTip();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

void ready::RunDownloadUpdateRes(Engine::MonoBehaviour* /*host*/, int /*nServerResVersion*/,
                                 const std::string& /*strResPackageName*/, int /*nResPackageSize*/) {
    LogUtils::Log("RunDownloadUpdateRes");
}

void ready::RunCompressPackage(Engine::MonoBehaviour* /*host*/, int /*nServerResVersion*/,
                               const std::string& /*strResPackagePath*/) {
    TDAnalyticsWrapper::Instance().UpdateResDownloadDone();
}

void ready::OnUpdateResSuccess() {
    TDAnalyticsWrapper::Instance().LoadingStart();
    TDAnalyticsWrapper::Instance().LoadingCodeStart();
    ResetSingleTipWindows();
    StartCoroutine(OnLoadGameAssembly());
}

void ready::ResetSingleTipWindows() {
    if (UILabel* label = ButtonTextLabel(btnTipConfirm, "btnTipConfirm")) label->SetText(GetStringByKey(KEY_YES));
}

void ready::CheckUpdateResFail() {
    LogUtils::LogError("EngineLauncherRes: Update Resource Fail");
    TDAnalyticsWrapper::Instance().UpdateResFail();
    HideUILoading();
    ++nResFailCount;
    if (nResFailCount < 3) {
        ShowDoubleTipWindows(GetStringByKey(KEY_UPDATERESFAIL), GetStringByKey(KEY_YES), GetStringByKey(KEY_QUIT),
                             WhileAlive([](ready& launcher) { launcher.StartStepByUpdateRes(); }),
                             WhileAlive([](ready& launcher) { launcher.OnCancelUpdateRes(); }));
        return;
    }
    if (auto* button = btnEnterGame.get()) button->gameObject()->SetActive(true);
    if (auto* button = btnFixClient.get()) button->gameObject()->SetActive(true);
    nResFailCount = 0;
}

void ready::OnCancelUpdateRes() {
    HideTip();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

void ready::OnEnterGame() {
    if (auto* button = btnEnterGame.get()) button->gameObject()->SetActive(false);
    LoadConf();
}

void ready::OnFixClient() {}
