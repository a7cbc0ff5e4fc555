// The remote configuration step and the platform codes.
//
// LoadConf sets the guard, hides the tip, shows the loading bar at step 1, sends the funnel's
// start event, builds the two URLs and then, off the general build, hands one request to
// HttpGet. Its document handler reads the whole document into a staging record and copies it
// into the fields only when the read succeeded; every failure ends in the retry tip, whose
// button runs LoadConf again.

#include <exception>
#include <span>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/LauncherUrls.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/TextUtil.h"
#include "Platform/Engine/Utf8.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "ThirdParty/Wrapper/Utils.h"

namespace {

using ThirdParty::TDAnalyticsWrapper;
using ThirdParty::ThirdPartyWrapper;
using ThirdParty::Extensions::LogUtils;
using ThirdParty::Extensions::Utils;

constexpr char kGetPlatformMethod[] = "GetPlatform";
constexpr char kKeyLoadConfFail[] = "LoadConfFail";
constexpr char kKeyYes[] = "Yes";

std::optional<std::string> ChannelName() { return ThirdPartyWrapper::Instance()->GetChannelName(); }

// The full platform code of each listed channel; other channels take it from the configuration.
struct ChannelCode {
    std::string_view channel;
    int code;
};
constexpr ChannelCode kChannelCodes[] = {
    {"android", 701},        {"huawei", 702}, {"oppo", 703},          {"xiaomi", 704},
    {"vivo", 705},           {"taptap", 706}, {"bilibili", 707},      {"honor", 708},
    {"yingyongbao", 709},    {"m4399", 710},  {"promo_tencent", 711}, {"promo_douyin", 712},
    {"promo_kuaishou", 713}, {"nookly", 714},
};

}  // namespace

const std::string& ready::STR_CONF_URL() { return LauncherUrls::ConfUrl(); }

const std::string& ready::STR_CONFCHANNEL_URL() { return LauncherUrls::ConfChannelUrl(); }

const std::string& ready::STR_UPDATE_URL() { return LauncherUrls::UpdateUrl(); }

int ready::GetPlatform() {
    if (nPlatformCode > 0) return nPlatformCode;
    nPlatformCode = CI::CallJavaWithReturn<int32_t>(kGetPlatformMethod);
    return nPlatformCode;
}

int ready::GetFullPlatform() {
    return GetPlatform() == PLATFORM_CODE_VELKIN ? nFullPlatformCode : GetPlatform();
}

bool ready::IsNormalPlatform() { return GetPlatform() == PLATFORM_CODE_GENERAL; }

bool ready::IsPassVersionCheck() { return GetPlatform() == PLATFORM_CODE_GENERAL; }

void ready::SetConfURLs(int platform) {
    if (platform == PLATFORM_CODE_VELKIN) {
        // The channel is one path segment: it can neither leave the path nor add a query.
        strConfURL_ = Engine::Format(STR_CONFCHANNEL_URL(), platform,
                                     Engine::TextUtil::PercentEncodeSegment(ChannelName().value_or("")));
    } else {
        strConfURL_ = Engine::Format(STR_CONF_URL(), platform);
    }
    strUpdateURL_ = Engine::Format("{0}/{1}/{2}", STR_UPDATE_URL(), osDir(), GetAppVersion());
}

void ready::LoadConf() {
    if (IsLoadingLoadConf) return;
    IsLoadingLoadConf = true;
    int platform = 0;
    bool general = false;
    try {
        HideTip();
        ShowUILoading(1);
        TDAnalyticsWrapper::Instance().LoadConfStart();
        platform = GetPlatform();
        SetConfURLs(platform);
        general = GetPlatform() == PLATFORM_CODE_GENERAL;
    } catch (const std::exception& error) {
        // Whatever failed before the request left (the channel query can raise), the step must
        // end in the retry tip rather than with the loading bar up and the guard set.
        LogUtils::LogException(error);
        IsLoadingLoadConf = false;
        OnLoadConfError();
        return;
    }
    if (general) {
        LoadConfDone();
        return;
    }
    Engine::WeakRef<ready> self(this);
    HttpGet(
        this, strConfURL_,
        [self, platform](std::optional<std::vector<uint8_t>> body, Engine::DateTime serverDate) {
            if (ready* launcher = self.get()) launcher->OnLoadConfData(platform, std::move(body), serverDate);
        },
        [self] {
            if (ready* launcher = self.get()) launcher->OnLoadConfError();
        });
}

void ready::OnLoadConfData(int platform, std::optional<std::vector<uint8_t>> body,
                           Engine::DateTime serverDate) {
    if (!body) {
        LoadConfFail(-1, "LoadConf Error By Data Null");
        return;
    }
    dateTimeServerRecv = serverDate;
    dateTimeServerLocal = Engine::DateTime::Now();
    const std::string text = Engine::Utf8::Decode(std::span<const uint8_t>(*body));
    RemoteConf conf = RemoteConf::Read(text, platform, &ChannelName);
    if (conf.ip) m_ip = *conf.ip;
    const int errCode = conf.errCode;
    // A completely read configuration replaces the last one whole.
    if (errCode == 0 && conf.hasCfg) {
        if (conf.fullPlatformChannel) SetFullPlatformCode(*conf.fullPlatformChannel, conf);
        conf_ = std::move(conf);
    }
    if (errCode != 0) {
        const std::string message = Engine::Format("LoadConf Error By Code Error {0}", errCode);
        LogUtils::LogError(message);
        LoadConfFail(errCode, message);
        return;
    }
    LoadConfDone();
}

void ready::OnLoadConfError() {
    LogUtils::LogErrorFormat("LoadConf Error URL {0} ", Engine::LogText::Escape(strConfURL_));
    LoadConfFail(0, "LoadConf Error URL");
}

void ready::LoadConfDone() {
    IsLoadingLoadConf = false;
    HideUILoading();
    TDAnalyticsWrapper::Instance().LoadConfDone();
    StartStepByCheckWindowsTip();
}

void ready::LoadConfFail(int errCode, const std::string& errorMsg) {
    IsLoadingLoadConf = false;
    HideUILoading();
    TDAnalyticsWrapper::Instance().LoadConfFail(errCode, errorMsg);
    const Engine::FormatArg code[] = {Engine::FormatArg(errCode)};
    Engine::WeakRef<ready> self(this);
    ShowSingleTipWindows(FormatStringByKey(kKeyLoadConfFail, code), GetStringByKey(kKeyYes), [self] {
        if (ready* launcher = self.get()) launcher->LoadConf();
    });
}

void ready::SetFullPlatformCode(const std::string& channel, const RemoteConf& cfg) {
    for (const ChannelCode& row : kChannelCodes) {
        if (row.channel == channel) {
            nFullPlatformCode = row.code;
            return;
        }
    }
    const int code = Utils::GetInt(cfg.channelID);
    nFullPlatformCode = code != 0 ? code : GetPlatform();
}
