#include "EngineLauncher/ResVersionLookup.h"

#include <array>
#include <exception>
#include <span>
#include <string>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/LauncherHttp.h"
#include "EngineLauncher/MaxResVersion.h"
#include "EngineLauncher/VersionList.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/StringFormat.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/Utils.h"

using ThirdParty::Extensions::LogUtils;
using ThirdParty::Extensions::Utils;

std::string ResVersionLookup::GetRandomParam() {
    return "?t=" + std::to_string(Utils::GetTimeStamp(Engine::DateTime::Now()));
}

// The answers' handlers hold the host weakly: the host owns this part, so while it lives the
// part does too.
void ResVersionLookup::Start() {
    const std::array<Engine::FormatArg, 3> parts{Engine::FormatArg(owner_.updateURL()),
                                                 Engine::FormatArg(std::string(STR_RES_FILE_NAME)),
                                                 Engine::FormatArg(GetRandomParam())};
    const std::string url = Engine::StringFormat::Format("{0}/{1}{2}", parts);
    const Engine::WeakRef<Engine::MonoBehaviour> host(host_);
    LauncherHttp::Get(
        host_, url,
        [this, host](std::optional<std::vector<uint8_t>> body, Engine::DateTime) {
            if (host.get() != nullptr) OnLoadSuitableResVersionSuccess(body);
        },
        [this, host, url] {
            if (host.get() == nullptr) return;
            LogUtils::LogError("OnLoadSuitableResVersion Error URL " + Engine::LogText::Escape(url) + " ");
            owner_.failed();
        });
}

void ResVersionLookup::OnLoadSuitableResVersionSuccess(const std::optional<std::vector<uint8_t>>& byData) {
    if (!byData) {
        owner_.failed();
        return;
    }
    const std::optional<std::string> text = CI::GetUTF8StringWithoutBom(std::span<const uint8_t>(*byData));
    const std::optional<int> newest = Launcher::ReadMaxResVersion(text.value_or(""));
    if (!newest) {
        owner_.failed();
        return;
    }
    const CapFacts cap = owner_.capFacts();
    const int nServerResVersion =
        Launcher::CapResVersion(*newest, cap.limitResVersion, cap.appVersion, cap.whiteList);
    const int current = owner_.resVersion();
    if (current < nServerResVersion) {
        OnLoadResVersionByStepUpdate(current, nServerResVersion);
        return;
    }
    owner_.upToDate();
}

void ResVersionLookup::OnLoadResVersionByStepUpdate(int nCurResVersion, int nServerResVersion) {
    const std::array<Engine::FormatArg, 3> parts{Engine::FormatArg(owner_.updateURL()),
                                                 Engine::FormatArg(nServerResVersion),
                                                 Engine::FormatArg(nServerResVersion)};
    const std::string url = Engine::StringFormat::Format("{0}/{1:d}/ResVersion{2:d}.xml", parts);
    const Engine::WeakRef<Engine::MonoBehaviour> host(host_);
    LauncherHttp::Get(
        host_, url,
        [this, host, nCurResVersion, nServerResVersion, url](std::optional<std::vector<uint8_t>> body,
                                                             Engine::DateTime) {
            if (host.get() != nullptr)
                OnLoadResVersionByStepUpdateSuccess(nCurResVersion, nServerResVersion, url, body);
        },
        [this, host, url] {
            if (host.get() != nullptr) OnLoadResVersionByStepUpdateFail(url);
        });
}

void ResVersionLookup::OnLoadResVersionByStepUpdateSuccess(
    int nCurResVersion, int nServerResVersion, const std::string& strMaxResURL,
    const std::optional<std::vector<uint8_t>>& byMaxRes) {
    if (!byMaxRes) {
        owner_.failed();
        return;
    }
    Launcher::ResPackageLookup lookup;
    try {
        lookup = Launcher::FindResPackage(*byMaxRes, nCurResVersion);
    } catch (const std::exception& error) {
        LogUtils::LogError("OnLoadResVersionByStepUpdate " + Engine::LogText::Escape(error.what()));
        owner_.failed();
        return;
    }
    switch (lookup.result) {
        case Launcher::ResPackageLookup::Result::Found:
            owner_.found(nServerResVersion, lookup.name, lookup.size);
            return;
        case Launcher::ResPackageLookup::Result::NoMatch:
            LogUtils::LogError("OnLoadResVersionByStepUpdate Fail By NoMatchVersion Error URL " +
                               Engine::LogText::Escape(strMaxResURL) + " ");
            owner_.failed();
            return;
        case Launcher::ResPackageLookup::Result::NoAppName:
        case Launcher::ResPackageLookup::Result::BadName:
            owner_.failed();
            return;
    }
}

void ResVersionLookup::OnLoadResVersionByStepUpdateFail(const std::string& strMaxResURL) {
    LogUtils::LogError("OnLoadResVersionByStepUpdate Error URL " + Engine::LogText::Escape(strMaxResURL) +
                       " ");
    owner_.failed();
}
