// Update download, unpack, failure handling and repair.
#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/PackageInstall.h"
#include "EngineLauncher/VersionList.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Caching.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/TextUtil.h"
#include "Platform/Net/HTTPRequest.h"
#include "ThirdParty/Util/BasePlayerPrefs.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

using ThirdParty::TDAnalyticsWrapper;
using ThirdParty::Extensions::LogUtils;

namespace fs = std::filesystem;

namespace {

constexpr size_t kFragmentSize = 1048576;

std::string PersistentPath(std::string_view suffix) {
    return Engine::Application::persistentDataPath() + std::string(suffix);
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Appends one fragment to the package file, opened and closed for this fragment only. A link in
// the file's place is not followed. Nothing here is flushed: a power cut can only shorten or empty
// the file, and the package's size and signature are checked before anything of it is used.
bool AppendFragment(const std::string& path, std::span<const uint8_t> fragment, std::string& problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < fragment.size()) {
        const ssize_t n = ::write(fd, fragment.data() + written, fragment.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = n < 0 ? std::strerror(errno) : "nothing written";
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    return true;
}

// What the request's callbacks share: they write into it after the routine has ended.
struct PackageDownload {
    std::string path;
    int64_t listedSize = 0;
    bool failed = false;
};

}  // namespace

std::string ready::PackageURL(const std::string& strUpdateURL, int nServerResVersion,
                              const std::string& strResPackageName) {
    return fmt::format("{0}/{1:d}/{2}", strUpdateURL, nServerResVersion,
                       Engine::TextUtil::PercentEncodeSegment(strResPackageName));
}

std::optional<int64_t> ready::AnnouncedLength(std::string_view header) {
    if (header.empty() ||
        !std::all_of(header.begin(), header.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(header.data(), header.data() + header.size(), value);
    if (ec != std::errc() || ptr != header.data() + header.size()) return std::nullopt;
    return value;
}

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
    ShowDoubleTipWindows(FormatStringByKeyOrText(KEY_UPDATERESSIZETIP, args), GetStringByKey(KEY_YES),
                         GetStringByKey(KEY_QUIT),
                         WhileAlive([nServerResVersion, strResPackageName, nResPackageSize](ready& launcher) {
                             launcher.OnConfirmNewVersionCheckUpdate(nServerResVersion, strResPackageName,
                                                                     nResPackageSize);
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

void ready::RunDownloadUpdateRes(Engine::MonoBehaviour* host, int nServerResVersion,
                                 const std::string& strResPackageName, int nResPackageSize) {
    // The name comes from the content host: it must not lead the file out of the download folder.
    // The lookup refuses such names already; this stage does not rely on its caller.
    if (!Launcher::IsPlainFileName(strResPackageName)) {
        LogUtils::LogError("RunDownloadUpdateRes: the package name is not a plain file name: " +
                           Engine::LogText::Escape(strResPackageName));
        CheckUpdateResFail();
        return;
    }
    const std::string dir = CreateNewVersionUpdateDir();
    const std::string url = PackageURL(strUpdateURL_, nServerResVersion, strResPackageName);
    const std::string path = dir + "/" + strResPackageName;
    if (host == nullptr) return;
    host->StartCoroutine(OnDownloadUpdateRes(Engine::WeakRef<Engine::MonoBehaviour>(host), nServerResVersion,
                                             url, path, nResPackageSize));
}

Engine::Routine ready::OnDownloadUpdateRes(Engine::WeakRef<Engine::MonoBehaviour> host, int nServerResVersion,
                                           std::string strResPackageDataURL, std::string strResPackagePath,
                                           int nResPackageSize) {
    co_await Engine::NextFrame();
    SendUpdateResRequest(host, nServerResVersion, strResPackageDataURL, strResPackagePath, nResPackageSize);
}

void ready::SendUpdateResRequest(Engine::WeakRef<Engine::MonoBehaviour> host, int nServerResVersion,
                                 const std::string& strResPackageDataURL,
                                 const std::string& strResPackagePath, int nResPackageSize) {
    // Fragments are appended, so a file an interrupted download left behind must go first.
    if (Exists(strResPackagePath)) {
        std::error_code ec;
        fs::remove(strResPackagePath, ec);
        if (ec) {
            LogUtils::LogError("OnDownloadUpdateRes: cannot remove the earlier package file: " +
                               Engine::LogText::Escape(ec.message()));
        }
    }
    auto download = std::make_shared<PackageDownload>();
    download->path = strResPackagePath;
    download->listedSize = nResPackageSize;
    const Engine::WeakRef<ready> self(this);

    auto request = Net::HTTPRequest::Create(
        strResPackageDataURL,
        [self, host, download, nServerResVersion](Net::HTTPRequest&, Net::HTTPResponse* response) {
            ready* launcher = self.get();
            if (launcher == nullptr || download->failed) return;
            std::error_code ec;
            if (response == nullptr) {
                fs::remove(download->path, ec);
                launcher->CheckUpdateResFail();
                return;
            }
            if (!response->IsSuccess()) {
                LogUtils::LogError(fmt::format("OnDownloadPackage Connect Error {0} ",
                                               Engine::LogText::Escape(response->Message())));
                fs::remove(download->path, ec);
                launcher->CheckUpdateResFail();
                return;
            }
            if (!fs::is_regular_file(fs::symlink_status(download->path, ec))) {
                LogUtils::LogError("OnDownloadPackage Connect Error File No Exist ");
                launcher->CheckUpdateResFail();
                return;
            }
            // The package must be whole before the unpack: what the server announced and what
            // the version list promised.
            const auto received = static_cast<int64_t>(fs::file_size(download->path, ec));
            const std::optional<std::string> header = response->GetFirstHeaderValue("Content-Length");
            const std::optional<int64_t> announced = header ? AnnouncedLength(*header) : std::nullopt;
            std::optional<int64_t> expected;
            if (ec) {
                expected = download->listedSize;
            } else if (announced && *announced != received) {
                expected = announced;
            } else if (received != download->listedSize) {
                expected = download->listedSize;
            }
            if (expected) {
                LogUtils::LogError(fmt::format("OnDownloadPackage Size Error: received {} bytes, expected {}",
                                               ec ? -1 : received, *expected));
                fs::remove(download->path, ec);
                launcher->CheckUpdateResFail();
                return;
            }
            launcher->RunCompressPackage(host.get(), nServerResVersion, download->path);
        });
    request->OnDownloadProgress = [self](Net::HTTPRequest&, int64_t done, int64_t total) {
        if (ready* launcher = self.get()) launcher->OnNewVersionPointDownSync(done, total);
    };
    request->OnStreamingData = [self, download](Net::HTTPRequest& r, Net::HTTPResponse&,
                                                std::span<const uint8_t> fragment) {
        if (download->failed) return;
        std::string problem;
        if (AppendFragment(download->path, fragment, problem)) {
            if (ready* launcher = self.get()) ++launcher->nUpdateResFragments_;
            return;
        }
        // Abort drops this very callback: keep what is needed on the stack first.
        const std::shared_ptr<PackageDownload> state = download;
        const Engine::WeakRef<ready> owner = self;
        state->failed = true;
        r.Abort();
        LogUtils::LogError("OnDownloadPackage Write Error " + Engine::LogText::Escape(problem));
        std::error_code ec;
        fs::remove(state->path, ec);
        if (ready* launcher = owner.get()) launcher->CheckUpdateResFail();
    };
    request->StreamFragmentSize = kFragmentSize;
    request->DisableCache = true;
    if (Engine::MonoBehaviour* owner = host.get()) request->SetOwner(owner);
    request->Send();
    OnNewVersionPointDownSync(0, 100);
}

void ready::RunCompressPackage(Engine::MonoBehaviour* host, int nServerResVersion,
                               const std::string& strResPackagePath) {
    TDAnalyticsWrapper::Instance().UpdateResDownloadDone();
    if (host == nullptr) return;
    host->StartCoroutine(OnCompressPackage(nServerResVersion, strResPackagePath));
}

Engine::Routine ready::OnCompressPackage(int nServerResVersion, std::string strResPackagePath) {
    TipStepByKey(KEY_UPDATERESCOMPRESS);
    // The message gets one frame to be drawn before the unpack blocks the main thread.
    co_await Engine::NextFrame();
    const int result = PackageInstall::Run(Engine::Application::persistentDataPath(), strResPackagePath,
                                           nServerResVersion, GetAppVersion());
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
    InitAndCheckResVersion();
    CheckUpdateResSuccess();
}

void ready::CheckUpdateResSuccess() {
    TDAnalyticsWrapper::Instance().UpdateResSuccess(ResVersion);
    OnUpdateResSuccess();
}

void ready::OnNewVersionCompressFail(int nErrorCode) {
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
