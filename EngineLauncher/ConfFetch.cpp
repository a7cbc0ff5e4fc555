#include "EngineLauncher/ConfFetch.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string_view>

#include "EngineLauncher/CI.h"
#include "EngineLauncher/LauncherHttp.h"
#include "EngineLauncher/LauncherSettings.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/StringFormat.h"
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

ConfFetch::ConfFetch(Engine::MonoBehaviour& host, Owner owner) : host_(&host), owner_(std::move(owner)) {
    const Engine::DateTime now = Engine::DateTime::Now();
    state_.serverRecv = now;
    state_.serverLocal = now;
}

const std::string& ConfFetch::STR_CONF_URL() { return LauncherSettings::Current().confUrl; }

const std::string& ConfFetch::STR_CONFCHANNEL_URL() { return LauncherSettings::Current().confChannelUrl; }

const std::string& ConfFetch::STR_UPDATE_URL() { return LauncherSettings::Current().updateUrl; }

int ConfFetch::GetPlatform() {
    if (state_.platformCode > 0) return state_.platformCode;
    state_.platformCode = CI::CallJavaWithReturn<int32_t>(kGetPlatformMethod);
    return state_.platformCode;
}

int ConfFetch::GetFullPlatform() {
    return GetPlatform() == PLATFORM_CODE_VELKIN ? state_.fullPlatformCode : GetPlatform();
}

Engine::DateTime ConfFetch::ServerTime() const {
    // A server date at the very end of the calendar must not make every later frame raise: the
    // sum is kept within the range a date can hold.
    const int64_t elapsed = (Engine::DateTime::Now() - state_.serverLocal).Ticks();
    const int64_t ticks =
        std::clamp<int64_t>(state_.serverRecv.Ticks() + elapsed, 0, Engine::DateTime::MaxTicks);
    return Engine::DateTime(ticks);
}

void ConfFetch::SetConfURLs(int platform) {
    if (platform == PLATFORM_CODE_VELKIN) {
        // The channel is one path segment: it can neither leave the path nor add a query.
        state_.confURL = Engine::Format(STR_CONFCHANNEL_URL(), platform,
                                        Engine::TextUtil::PercentEncodeSegment(ChannelName().value_or("")));
    } else {
        state_.confURL = Engine::Format(STR_CONF_URL(), platform);
    }
    state_.updateURL = Engine::Format("{0}/{1}/{2}", STR_UPDATE_URL(), owner_.osDir(), owner_.appVersion());
}

// The answer's handlers hold the host weakly: the host owns this part, so while it lives the
// part does too.
void ConfFetch::Start() {
    if (state_.loading) return;
    state_.loading = true;
    int platform = 0;
    bool general = false;
    try {
        owner_.hideTip();
        owner_.showLoading(1);
        TDAnalyticsWrapper::Instance().LoadConfStart();
        platform = GetPlatform();
        SetConfURLs(platform);
        general = GetPlatform() == PLATFORM_CODE_GENERAL;
    } catch (const std::exception& error) {
        // Whatever failed before the request left (the channel query can raise), the step must
        // end in the retry tip rather than with the loading bar up and the guard set.
        LogUtils::LogException(error);
        state_.loading = false;
        OnLoadConfError();
        return;
    }
    if (general) {
        LoadConfDone();
        return;
    }
    const Engine::WeakRef<Engine::MonoBehaviour> host(host_);
    LauncherHttp::Get(
        host_, state_.confURL,
        [this, host, platform](std::optional<std::vector<uint8_t>> body, Engine::DateTime serverDate) {
            if (host.get() != nullptr) OnLoadConfData(platform, std::move(body), serverDate);
        },
        [this, host] {
            if (host.get() != nullptr) OnLoadConfError();
        });
}

void ConfFetch::OnLoadConfData(int platform, std::optional<std::vector<uint8_t>> body,
                               Engine::DateTime serverDate) {
    if (!body) {
        LoadConfFail(-1, "LoadConf Error By Data Null");
        return;
    }
    state_.serverRecv = serverDate;
    state_.serverLocal = Engine::DateTime::Now();
    const std::string text = Engine::Utf8::Decode(std::span<const uint8_t>(*body));
    RemoteConf conf = RemoteConf::Read(text, platform, &ChannelName);
    if (conf.ip) owner_.clientAddress(*conf.ip);
    const int errCode = conf.errCode;
    if (errCode == 0 && conf.hasCfg) {
        if (conf.fullPlatformChannel) SetFullPlatformCode(*conf.fullPlatformChannel, conf);
        owner_.keep(std::move(conf));
    }
    if (errCode != 0) {
        const std::string message = Engine::Format("LoadConf Error By Code Error {0}", errCode);
        LogUtils::LogError(message);
        LoadConfFail(errCode, message);
        return;
    }
    LoadConfDone();
}

void ConfFetch::OnLoadConfError() {
    LogUtils::LogErrorFormat("LoadConf Error URL {0} ", Engine::LogText::Escape(state_.confURL));
    LoadConfFail(0, "LoadConf Error URL");
}

void ConfFetch::LoadConfDone() {
    state_.loading = false;
    owner_.hideLoading();
    TDAnalyticsWrapper::Instance().LoadConfDone();
    owner_.done();
}

void ConfFetch::LoadConfFail(int errCode, const std::string& errorMsg) {
    state_.loading = false;
    owner_.hideLoading();
    TDAnalyticsWrapper::Instance().LoadConfFail(errCode, errorMsg);
    owner_.failed(errCode);
}

void ConfFetch::SetFullPlatformCode(const std::string& channel, const RemoteConf& cfg) {
    for (const ChannelCode& row : kChannelCodes) {
        if (row.channel == channel) {
            state_.fullPlatformCode = row.code;
            return;
        }
    }
    const int code = Utils::GetInt(cfg.channelID);
    state_.fullPlatformCode = code != 0 ? code : GetPlatform();
}
