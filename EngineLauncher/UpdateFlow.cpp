#include "EngineLauncher/UpdateFlow.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/PackageDownload.h"
#include "EngineLauncher/PackageInstall.h"
#include "EngineLauncher/StringKeys.h"
#include "EngineLauncher/VersionList.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Caching.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/TextUtil.h"
#include "Platform/UIKit/UILabel.h"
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

std::string UpdateFlow::PackageURL(const std::string& strUpdateURL, int nServerResVersion,
                                   const std::string& strResPackageName) {
    return fmt::format("{0}/{1:d}/{2}", strUpdateURL, nServerResVersion,
                       Engine::TextUtil::PercentEncodeSegment(strResPackageName));
}

void UpdateFlow::OnNewVersionCheckUpdate(int nServerResVersion, const std::string& strResPackageName,
                                         int nResPackageSize) {
    road_.Ask({nServerResVersion, strResPackageName, nResPackageSize, {}, {}});
    if (nResPackageSize == 0) {
        LogUtils::LogError("OnNewVersionCheckUpdate Fail By nResPackageSize Error");
        CheckUpdateResFail();
        return;
    }
    owner_.hideLoading();
    if (CI::IsWIFI()) {
        OnConfirmNewVersionCheckUpdate();
        return;
    }
    const float megabytes = std::max(static_cast<float>(nResPackageSize) / 1024.0f / 1024.0f, 0.01f);
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(megabytes)};
    owner_.tips.showDouble(owner_.tips.formatOrText(KEY_UPDATERESSIZETIP, args),
                           owner_.tips.stringByKey(KEY_YES), owner_.tips.stringByKey(KEY_QUIT),
                           WhileAlive([](UpdateFlow& flow) { flow.OnConfirmNewVersionCheckUpdate(); }),
                           WhileAlive([](UpdateFlow& flow) { flow.OnCancelNewVersionCheckUpdate(); }));
}

void UpdateFlow::OnConfirmNewVersionCheckUpdate() {
    TDAnalyticsWrapper::Instance().UpdateResDownload();
    owner_.tips.hide();
    RunDownloadUpdateRes();
}

void UpdateFlow::OnCancelNewVersionCheckUpdate() {
    owner_.tips.hide();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

std::string UpdateFlow::CreateNewVersionUpdateDir() {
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

void UpdateFlow::RemoveNewVersionUpdateDir() {
    std::string problem;
    if (!PackageInstall::RemoveTree(PersistentPath(STR_UPDATE_DIR), problem)) {
        LogUtils::LogError("RemoveNewVersionUpdateDir failed: " + Engine::LogText::Escape(problem));
    }
}

bool UpdateFlow::RemoveVersionStagingDir() {
    std::string problem;
    if (PackageInstall::RemoveTree(PersistentPath(STR_VERSION_STAGING_DIR), problem)) return true;
    LogUtils::LogError("RemoveVersionStagingDir failed: " + Engine::LogText::Escape(problem));
    return false;
}

void UpdateFlow::RunDownloadUpdateRes() {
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
    job.url = PackageURL(owner_.updateURL(), job.version, job.packageName);
    job.path = dir + "/" + job.packageName;
    road_.Download();
    host_->StartCoroutine(OnDownloadUpdateRes());
}

Engine::Routine UpdateFlow::OnDownloadUpdateRes() {
    co_await Engine::NextFrame();
    SendUpdateResRequest();
}

void UpdateFlow::SendUpdateResRequest() {
    PackageDownload::Handlers handlers;
    handlers.progress = [this, host = Engine::WeakRef<Engine::MonoBehaviour>(host_)](int64_t done,
                                                                                     int64_t total) {
        if (host.get() != nullptr) owner_.downloadProgress(done, total);
    };
    handlers.fragmentWritten = WhileAlive([](UpdateFlow& flow) { flow.road_.FragmentWritten(); });
    handlers.done = WhileAlive([](UpdateFlow& flow) {
        const UpdateJob& job = flow.road_.Job();
        flow.RunCompressPackage(job.version, job.path);
    });
    handlers.failed = WhileAlive([](UpdateFlow& flow) { flow.CheckUpdateResFail(); });
    PackageDownload::Start(road_.Job(), host_, std::move(handlers));
    owner_.downloadProgress(0, 100);
}

void UpdateFlow::RunCompressPackage(int nServerResVersion, const std::string& strResPackagePath) {
    TDAnalyticsWrapper::Instance().UpdateResDownloadDone();
    UpdateJob& job = road_.Job();
    job.version = nServerResVersion;
    job.path = strResPackagePath;
    road_.Unpack();
    host_->StartCoroutine(OnCompressPackage());
}

Engine::Routine UpdateFlow::OnCompressPackage() {
    owner_.tipStep(KEY_UPDATERESCOMPRESS);
    // The message gets one frame to be drawn before the unpack blocks the main thread.
    co_await Engine::NextFrame();
    const UpdateJob job = road_.Job();
    const int result = PackageInstall::Run(Engine::Application::persistentDataPath(), job.path, job.version,
                                           owner_.appVersion());
    co_await Engine::NextFrame();
    OnCompressPackageDone(result);
}

void UpdateFlow::OnCompressPackageDone(int result) {
    owner_.hideTipStep();
    RemoveNewVersionUpdateDir();
    if (result <= 0) {
        OnNewVersionCompressFail(result);
        return;
    }
    // The version was held to the newest one before the exchange; this reads what is in place.
    road_.Apply();
    owner_.refreshVersion();
    CheckUpdateResSuccess();
}

void UpdateFlow::CheckUpdateResSuccess() {
    TDAnalyticsWrapper::Instance().UpdateResSuccess(owner_.resVersion());
    OnUpdateResSuccess();
}

void UpdateFlow::OnNewVersionCompressFail(int nErrorCode) {
    road_.Fail(nErrorCode);
    TDAnalyticsWrapper::Instance().UpdateResCompressFail(nErrorCode);
    RemoveNewVersionUpdateDir();
    // The package was unpacked into the staging folder, which the unpack has thrown away already:
    // the installed version folder and ResVersion stand as they were, so a failed newer package
    // never costs the verified older one. (A folder that fails its own check is dropped by the
    // version read at start; repair deletes everything.)
    RemoveVersionStagingDir();
    owner_.hideLoading();
    LogUtils::LogErrorFormat("EngineLauncherRes: Compress Resource Fail By Code {0}", nErrorCode);
    const std::array<Engine::FormatArg, 1> args{Engine::FormatArg(nErrorCode)};
    owner_.tips.showDouble(owner_.tips.formatOrText(KEY_UPDATERESCOMPRESSFAIL, args),
                           owner_.tips.stringByKey(KEY_YES), owner_.tips.stringByKey(KEY_QUIT),
                           WhileAlive([](UpdateFlow& flow) { flow.owner_.retry(); }),
                           WhileAlive([](UpdateFlow& flow) { flow.OnCancelUpdateRes(); }));
}

void UpdateFlow::OnUpdateResSuccess() {
    road_.Done();
    TDAnalyticsWrapper::Instance().LoadingStart();
    TDAnalyticsWrapper::Instance().LoadingCodeStart();
    ResetSingleTipWindows();
    owner_.loadGame();
}

void UpdateFlow::ResetSingleTipWindows() {
    if (UILabel* label = missing_->ButtonLabel(owner_.scene().tipConfirm, "btnTipConfirm"))
        label->SetText(owner_.tips.stringByKey(KEY_YES));
}

void UpdateFlow::CheckUpdateResFail() {
    road_.Fail(0);
    LogUtils::LogError("EngineLauncherRes: Update Resource Fail");
    TDAnalyticsWrapper::Instance().UpdateResFail();
    owner_.hideLoading();
    ++nResFailCount;
    if (nResFailCount < 3) {
        owner_.tips.showDouble(owner_.tips.stringByKey(KEY_UPDATERESFAIL), owner_.tips.stringByKey(KEY_YES),
                               owner_.tips.stringByKey(KEY_QUIT),
                               WhileAlive([](UpdateFlow& flow) { flow.owner_.retry(); }),
                               WhileAlive([](UpdateFlow& flow) { flow.OnCancelUpdateRes(); }));
        return;
    }
    const Scene scene = owner_.scene();
    if (auto* button = scene.enterGame.get()) button->gameObject()->SetActive(true);
    if (auto* button = scene.fixClient.get()) button->gameObject()->SetActive(true);
    nResFailCount = 0;
}

void UpdateFlow::OnCancelUpdateRes() {
    owner_.tips.hide();
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}

void UpdateFlow::OnEnterGame() {
    if (auto* button = owner_.scene().enterGame.get()) button->gameObject()->SetActive(false);
    owner_.loadConf();
}

void UpdateFlow::OnFixClient() {
    owner_.tips.showDouble(owner_.tips.stringByKey(KEY_FIXCLIENT), owner_.tips.stringByKey(KEY_YES),
                           owner_.tips.stringByKey(KEY_NO),
                           WhileAlive([](UpdateFlow& flow) { flow.OnConfirmFixClient(); }),
                           WhileAlive([](UpdateFlow& flow) { flow.OnCancelFixClient(); }));
}

void UpdateFlow::OnConfirmFixClient() { host_->StartCoroutine(DoFixClient()); }

void UpdateFlow::OnCancelFixClient() { owner_.tips.hide(); }

Engine::Routine UpdateFlow::DoFixClient() {
    ThirdParty::PlayerPrefs::DeleteAll();
    co_await Engine::NextFrame();
    Engine::Caching::ClearCache();
    co_await Engine::NextFrame();
    owner_.deleteVersionDir();
    RemoveNewVersionUpdateDir();
    // A staging folder is version state too; it would be removed at the next start anyway.
    RemoveVersionStagingDir();
    co_await Engine::WaitForSeconds(0.1);
    ThirdParty::ThirdPartyWrapper::ApplicationQuit();
}
