// Resource version lookup.
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "EngineLauncher/CI.h"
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

namespace {

constexpr bool IsTrailingSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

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
    const std::optional<int> newest = ReadMaxResVersion(text.value_or(""));
    if (!newest) {
        CheckUpdateResFail();
        return;
    }
    const int nServerResVersion =
        CapResVersion(*newest, conf_.limitResVersion, GetAppVersion(), IsWhiteList());
    if (ResVersion < nServerResVersion) {
        OnLoadResVersionByStepUpdate(host, ResVersion, nServerResVersion);
        return;
    }
    OnUpdateResSuccess();
}

// A second field that is not a number is a broken file, not "version 0": taking it as 0 would
// report the device up to date and skip an update the host meant to offer.
std::optional<int> ready::ReadMaxResVersion(std::string_view text) {
    while (!text.empty() && IsTrailingSpace(text.back())) text.remove_suffix(1);
    std::string joined;
    joined.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') joined += c;
    }
    const size_t first = joined.find(',');
    if (first == std::string::npos) return std::nullopt;
    const size_t second = joined.find(',', first + 1);
    const std::string_view field = std::string_view(joined).substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (field.empty()) return std::nullopt;
    return Engine::CultureInfo::TryParseInt32(field);
}

int ready::CapResVersion(int nServerResVersion, const std::unordered_map<std::string, int>& caps,
                         const std::string& appVersion, bool whiteListed) {
    if (whiteListed) return nServerResVersion;
    const auto it = caps.find(appVersion);
    if (it == caps.end()) return nServerResVersion;
    if (it->second >= 1000 && it->second <= nServerResVersion) return it->second;
    return nServerResVersion;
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
    ResPackageLookup lookup;
    try {
        lookup = FindResPackage(*byMaxRes, nCurResVersion);
    } catch (const std::exception& error) {
        LogUtils::LogError("OnLoadResVersionByStepUpdate " + Engine::LogText::Escape(error.what()));
        CheckUpdateResFail();
        return;
    }
    switch (lookup.result) {
        case ResPackageLookup::Result::Found:
            OnNewVersionCheckUpdate(nServerResVersion, lookup.name, lookup.size);
            return;
        case ResPackageLookup::Result::NoMatch:
            LogUtils::LogError("OnLoadResVersionByStepUpdate Fail By NoMatchVersion Error URL " +
                               Engine::LogText::Escape(strMaxResURL) + " ");
            CheckUpdateResFail();
            return;
        case ResPackageLookup::Result::NoAppName:
        case ResPackageLookup::Result::BadName:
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

ready::ResPackageLookup ready::FindResPackage(std::span<const uint8_t> document, int nCurResVersion) {
    std::unique_ptr<pugi::xml_document> root;
    CI::TryParse(document, root);
    ResPackageLookup lookup;
    const pugi::xml_node appName = root->document_element().child("AppName");
    if (!appName) return lookup;
    const std::string current = std::to_string(nCurResVersion);
    for (pugi::xml_node entry = appName.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        if (CI::GetString(entry, "id") != current) continue;
        lookup.name = CI::GetString(entry, "name");
        lookup.size = CI::GetInt(entry, "size");
        lookup.result = IsPlainFileName(lookup.name) ? ResPackageLookup::Result::Found
                                                     : ResPackageLookup::Result::BadName;
        return lookup;
    }
    lookup.result = ResPackageLookup::Result::NoMatch;
    return lookup;
}

bool ready::IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}
