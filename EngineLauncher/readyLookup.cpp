// Resource version lookup.
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/MaxResVersion.h"
#include "EngineLauncher/VersionList.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/LogText.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "ThirdParty/Wrapper/Utils.h"

using ThirdParty::TDAnalyticsWrapper;
using ThirdParty::Extensions::LogUtils;
using ThirdParty::Extensions::Utils;

std::string ready::GetRandomParam() const {
    return "?t=" + std::to_string(Utils::GetTimeStamp(Engine::DateTime::Now()));
}

void ready::OnLoadSuitableResVersion(Engine::MonoBehaviour* host) {
    const std::array<Engine::FormatArg, 3> parts{Engine::FormatArg(strUpdateURL_),
                                                 Engine::FormatArg(std::string(STR_RES_FILE_NAME)),
                                                 Engine::FormatArg(GetRandomParam())};
    const std::string url = Engine::StringFormat::Format("{0}/{1}{2}", parts);
    TDAnalyticsWrapper::Instance().UpdateResStart();
    ShowUILoading(2);
    const Engine::WeakRef<ready> self(this);
    const Engine::WeakRef<Engine::MonoBehaviour> hostRef(host);
    HttpGet(
        host, url,
        [self, hostRef](std::optional<std::vector<uint8_t>> body, Engine::DateTime) {
            if (ready* launcher = self.get()) launcher->OnLoadSuitableResVersionSuccess(hostRef.get(), body);
        },
        [self, url] {
            ready* launcher = self.get();
            if (launcher == nullptr) return;
            LogUtils::LogError("OnLoadSuitableResVersion Error URL " + Engine::LogText::Escape(url) + " ");
            launcher->CheckUpdateResFail();
        });
}

void ready::OnLoadSuitableResVersionSuccess(Engine::MonoBehaviour* host,
                                            const std::optional<std::vector<uint8_t>>& byData) {
    if (!byData) {
        CheckUpdateResFail();
        return;
    }
    const std::optional<std::string> text = CI::GetUTF8StringWithoutBom(std::span<const uint8_t>(*byData));
    const std::optional<int> newest = Launcher::ReadMaxResVersion(text.value_or(""));
    if (!newest) {
        CheckUpdateResFail();
        return;
    }
    const int nServerResVersion =
        Launcher::CapResVersion(*newest, conf_.limitResVersion, GetAppVersion(), IsWhiteList());
    if (ResVersion < nServerResVersion) {
        OnLoadResVersionByStepUpdate(host, ResVersion, nServerResVersion);
        return;
    }
    OnUpdateResSuccess();
}



void ready::OnLoadResVersionByStepUpdate(Engine::MonoBehaviour* host, int nCurResVersion,
                                         int nServerResVersion) {
    const std::array<Engine::FormatArg, 3> parts{Engine::FormatArg(strUpdateURL_),
                                                 Engine::FormatArg(nServerResVersion),
                                                 Engine::FormatArg(nServerResVersion)};
    const std::string url = Engine::StringFormat::Format("{0}/{1:d}/ResVersion{2:d}.xml", parts);
    const Engine::WeakRef<ready> self(this);
    const Engine::WeakRef<Engine::MonoBehaviour> hostRef(host);
    HttpGet(
        host, url,
        [self, hostRef, nCurResVersion, nServerResVersion, url](std::optional<std::vector<uint8_t>> body,
                                                                Engine::DateTime) {
            if (ready* launcher = self.get()) {
                launcher->OnLoadResVersionByStepUpdateSuccess(hostRef.get(), nCurResVersion,
                                                              nServerResVersion, url, body);
            }
        },
        [self, hostRef, nCurResVersion, nServerResVersion, url] {
            if (ready* launcher = self.get()) {
                launcher->OnLoadResVersionByStepUpdateFail(hostRef.get(), nCurResVersion, nServerResVersion,
                                                           url);
            }
        });
}

void ready::OnLoadResVersionByStepUpdateSuccess(Engine::MonoBehaviour* /*host*/, int nCurResVersion,
                                                int nServerResVersion, const std::string& strMaxResURL,
                                                const std::optional<std::vector<uint8_t>>& byMaxRes) {
    if (!byMaxRes) {
        CheckUpdateResFail();
        return;
    }
    Launcher::ResPackageLookup lookup;
    try {
        lookup = Launcher::FindResPackage(*byMaxRes, nCurResVersion);
    } catch (const std::exception& error) {
        LogUtils::LogError("OnLoadResVersionByStepUpdate " + Engine::LogText::Escape(error.what()));
        CheckUpdateResFail();
        return;
    }
    switch (lookup.result) {
        case Launcher::ResPackageLookup::Result::Found:
            OnNewVersionCheckUpdate(nServerResVersion, lookup.name, lookup.size);
            return;
        case Launcher::ResPackageLookup::Result::NoMatch:
            LogUtils::LogError("OnLoadResVersionByStepUpdate Fail By NoMatchVersion Error URL " +
                               Engine::LogText::Escape(strMaxResURL) + " ");
            CheckUpdateResFail();
            return;
        case Launcher::ResPackageLookup::Result::NoAppName:
        case Launcher::ResPackageLookup::Result::BadName:
            CheckUpdateResFail();
            return;
    }
}

void ready::OnLoadResVersionByStepUpdateFail(Engine::MonoBehaviour* /*host*/, int /*nCurResVersion*/,
                                             int /*nServerResVersion*/, const std::string& strMaxResURL) {
    LogUtils::LogError("OnLoadResVersionByStepUpdate Error URL " + Engine::LogText::Escape(strMaxResURL) +
                       " ");
    CheckUpdateResFail();
}


