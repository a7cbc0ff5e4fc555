// Update download, unpack, failure handling and repair.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/PackageDownload.h"
#include "EngineLauncher/PackageInstall.h"
#include "EngineLauncher/VersionList.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Caching.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/TextUtil.h"
#include "ThirdParty/Util/BasePlayerPrefs.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::TDAnalyticsWrapper;
using ThirdParty::Extensions::LogUtils;
using namespace StringKeys;

namespace fs = std::filesystem;

namespace {

std::string PersistentPath(std::string_view suffix) {
    return Engine::Application::persistentDataPath() + std::string(suffix);
}

}  // namespace

std::string ready::PackageURL(const std::string& strUpdateURL, int nServerResVersion,
                              const std::string& strResPackageName) {
    return fmt::format("{0}/{1:d}/{2}", strUpdateURL, nServerResVersion,
                       Engine::TextUtil::PercentEncodeSegment(strResPackageName));
}


void ready::OnNewVersionCheckUpdate(int nServerResVersion, const std::string& strResPackageName,
                                    int nResPackageSize) {
    road_.Ask({nServerResVersion, strResPackageName, nResPackageSize, {}, {}});
    if (nResPackageSize == 0) {
        LogUtils::LogError("OnNewVersionCheckUpdate Fail By nResPackageSize Error");
        CheckUpdateResFail();
        return;
    }
    HideUILoading();
    if (CI::IsWIFI()) {
        OnConfirmNewVersionCheckUpdate();
        return;
    }
    const float megabytes = std::max(static_cast<float>(nResPackageSize) / 1024.0f / 1024.0f, 0.01f);
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(megabytes)};
    ShowDoubleTipWindows(FormatStringByKeyOrText(KEY_UPDATERESSIZETIP, args), GetStringByKey(KEY_YES),
                         GetStringByKey(KEY_QUIT),
                         WhileAlive([](ready& launcher) { launcher.OnConfirmNewVersionCheckUpdate(); }),
                         WhileAlive([](ready& launcher) { launcher.OnCancelNewVersionCheckUpdate(); }));
}

void ready::OnConfirmNewVersionCheckUpdate() {
    TDAnalyticsWrapper::Instance().UpdateResDownload();
    HideTip();
    RunDownloadUpdateRes();
}

void ready::OnCancelNewVersionCheckUpdate() {
    HideTip();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

std::string ready::CreateNewVersionUpdateDir() {
    const std::string dir = PersistentPath(STR_UPDATE_DIR);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) {
        fs::create_directories(dir, ec);
        // The first fragment's write reports the failure as an update failure.
        if (ec)
            LogUtils::LogError("CreateNewVersionUpdateDir failed: " + Engine::LogText::Escape(ec.message()));
    }
    return dir;
}

void ready::RemoveNewVersionUpdateDir() {
    std::string problem;
    if (!PackageInstall::RemoveTree(PersistentPath(STR_UPDATE_DIR), problem)) {
        LogUtils::LogError("RemoveNewVersionUpdateDir failed: " + Engine::LogText::Escape(problem));
    }
}

bool ready::RemoveVersionStagingDir() {
    std::string problem;
    if (PackageInstall::RemoveTree(PersistentPath(STR_VERSION_STAGING_DIR), problem)) return true;
    LogUtils::LogError("RemoveVersionStagingDir failed: " + Engine::LogText::Escape(problem));
    return false;
}

void ready::RunDownloadUpdateRes() {
    UpdateJob& job = road_.Job();
    // The name comes from the content host: it must not lead the file out of the download folder.
    // The lookup refuses such names already; this stage does not rely on its caller.
    if (!Launcher::IsPlainFileName(job.packageName)) {
        LogUtils::LogError("RunDownloadUpdateRes: the package name is not a plain file name: " +
                           Engine::LogText::Escape(job.packageName));
        CheckUpdateResFail();
        return;
    }
    const std::string dir = CreateNewVersionUpdateDir();
    job.url = PackageURL(strUpdateURL_, job.version, job.packageName);
    job.path = dir + "/" + job.packageName;
    road_.Download();
    StartCoroutine(OnDownloadUpdateRes());
}

Engine::Routine ready::OnDownloadUpdateRes() {
    co_await Engine::NextFrame();
    SendUpdateResRequest();
}

void ready::SendUpdateResRequest() {
    PackageDownload::Handlers handlers;
    handlers.progress = [self = Engine::WeakRef<ready>(this)](int64_t done, int64_t total) {
        if (ready* launcher = self.get()) launcher->OnNewVersionPointDownSync(done, total);
    };
    handlers.fragmentWritten = WhileAlive([](ready& launcher) { launcher.road_.FragmentWritten(); });
    handlers.done = WhileAlive([](ready& launcher) {
        const UpdateJob& job = launcher.road_.Job();
        launcher.RunCompressPackage(job.version, job.path);
    });
    handlers.failed = WhileAlive([](ready& launcher) { launcher.CheckUpdateResFail(); });
    PackageDownload::Start(road_.Job(), this, std::move(handlers));
    OnNewVersionPointDownSync(0, 100);
}

void ready::RunCompressPackage(int nServerResVersion, const std::string& strResPackagePath) {
    TDAnalyticsWrapper::Instance().UpdateResDownloadDone();
    UpdateJob& job = road_.Job();
    job.version = nServerResVersion;
    job.path = strResPackagePath;
    road_.Unpack();
    StartCoroutine(OnCompressPackage());
}

Engine::Routine ready::OnCompressPackage() {
    TipStepByKey(KEY_UPDATERESCOMPRESS);
    // The message gets one frame to be drawn before the unpack blocks the main thread.
    co_await Engine::NextFrame();
    const UpdateJob job = road_.Job();
    const int result =
        PackageInstall::Run(Engine::Application::persistentDataPath(), job.path, job.version, GetAppVersion());
    co_await Engine::NextFrame();
    OnCompressPackageDone(result);
}

void ready::OnCompressPackageDone(int result) {
    HideTipStep();
    RemoveNewVersionUpdateDir();
    if (result <= 0) {
        OnNewVersionCompressFail(result);
        return;
    }
    // The version was held to the newest one before the exchange; this reads what is in place.
    road_.Apply();
    InitAndCheckResVersion();
    CheckUpdateResSuccess();
}

void ready::CheckUpdateResSuccess() {
    TDAnalyticsWrapper::Instance().UpdateResSuccess(ResVersion);
    OnUpdateResSuccess();
}

void ready::OnNewVersionCompressFail(int nErrorCode) {
    road_.Fail(nErrorCode);
    TDAnalyticsWrapper::Instance().UpdateResCompressFail(nErrorCode);
    RemoveNewVersionUpdateDir();
    // The package was unpacked into the staging folder, which the unpack has thrown away already:
    // the installed version folder and ResVersion stand as they were, so a failed newer package
    // never costs the verified older one. (A folder that fails its own check is dropped by the
    // version read at start; repair deletes everything.)
    RemoveVersionStagingDir();
    HideUILoading();
    LogUtils::LogErrorFormat("EngineLauncherRes: Compress Resource Fail By Code {0}", nErrorCode);
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(nErrorCode)};
    ShowDoubleTipWindows(FormatStringByKeyOrText(KEY_UPDATERESCOMPRESSFAIL, args), GetStringByKey(KEY_YES),
                         GetStringByKey(KEY_QUIT),
                         WhileAlive([](ready& launcher) { launcher.StartStepByUpdateRes(); }),
                         WhileAlive([](ready& launcher) { launcher.OnCancelUpdateRes(); }));
}

void ready::OnUpdateResSuccess() {
    road_.Done();
    TDAnalyticsWrapper::Instance().LoadingStart();
    TDAnalyticsWrapper::Instance().LoadingCodeStart();
    ResetSingleTipWindows();
    StartCoroutine(OnLoadGameAssembly());
}

void ready::ResetSingleTipWindows() {
    if (UILabel* label = ButtonTextLabel(btnTipConfirm, "btnTipConfirm"))
        label->SetText(GetStringByKey(KEY_YES));
}

void ready::CheckUpdateResFail() {
    road_.Fail(0);
    LogUtils::LogError("EngineLauncherRes: Update Resource Fail");
    TDAnalyticsWrapper::Instance().UpdateResFail();
    HideUILoading();
    ++nResFailCount;
    if (nResFailCount < 3) {
        ShowDoubleTipWindows(GetStringByKey(KEY_UPDATERESFAIL), GetStringByKey(KEY_YES),
                             GetStringByKey(KEY_QUIT),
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

void ready::OnFixClient() {
    ShowDoubleTipWindows(GetStringByKey(KEY_FIXCLIENT), GetStringByKey(KEY_YES), GetStringByKey(KEY_NO),
                         WhileAlive([](ready& launcher) { launcher.OnConfirmFixClient(); }),
                         WhileAlive([](ready& launcher) { launcher.OnCancelFixClient(); }));
}

void ready::OnConfirmFixClient() { StartCoroutine(DoFixClient()); }

void ready::OnCancelFixClient() { HideTip(); }

Engine::Routine ready::DoFixClient() {
    ThirdParty::PlayerPrefs::DeleteAll();
    co_await Engine::NextFrame();
    Engine::Caching::ClearCache();
    co_await Engine::NextFrame();
    DeleteNewVersionResDir();
    RemoveNewVersionUpdateDir();
    // A staging folder is version state too; it would be removed at the next start anyway.
    RemoveVersionStagingDir();
    co_await Engine::WaitForSeconds(0.1);
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}
