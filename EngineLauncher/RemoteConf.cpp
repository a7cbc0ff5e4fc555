#include "EngineLauncher/RemoteConf.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "EngineLauncher/LightJson.h"
#include "Platform/Engine/TextUtil.h"
#include "Platform/Engine/StringFormat.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/Utils.h"

namespace {

using ThirdParty::Extensions::LogUtils;
using ThirdParty::Extensions::Utils;

constexpr int kGeneralAndroid = 700;
constexpr int kIos = 800;

// Empty parts are kept: "a;;b" gives "a", "" and "b", and empty text gives one empty part. The
// views borrow `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}


// The window texts are written with escaped line breaks and HTML breaks; both show as newlines.
std::string MessageText(std::string text) {
    if (text.empty()) return text;
    Engine::TextUtil::ReplaceAll(text, "\\n", "\n");
    Engine::TextUtil::ReplaceAll(text, "<br>", "\n");
    return text;
}

// Without the early return, empty text would become a list holding one empty string. Parts are not
// trimmed, and "a;b;" gives a third, empty element.
std::vector<std::string> ListOf(const std::string& text) {
    std::vector<std::string> list;
    if (text.empty()) return list;
    for (std::string_view part : Split(text, ';')) list.emplace_back(part);
    return list;
}

// "1.2,1005;1.3,1010" gives two entries, 1.2 to 1005 and 1.3 to 1010. An entry without a comma is
// skipped, fields after the second are ignored, and a repeated version keeps its last number.
std::unordered_map<std::string, int> LimitMapOf(const std::string& text) {
    std::unordered_map<std::string, int> map;
    if (text.empty()) return map;
    for (std::string_view entry : Split(text, ';')) {
        const std::vector<std::string_view> parts = Split(entry, ',');
        if (parts.size() < 2) continue;
        map[std::string(parts[0])] = Utils::GetInt(parts[1]);
    }
    return map;
}

// Reads "cfg" into `out`, in the order the values are documented in; raises what the channel
// query raises.
void ReadCfg(const LightJson::Value& cfg, int platformCode, const RemoteConf::ChannelQuery& channelName,
             RemoteConf& out) {
    bool v2 = platformCode == kIos;
    if (platformCode == kGeneralAndroid) v2 = channelName().value_or("") == "taptap";
    out.limitAppVersion = cfg.GetString(v2 ? "LimitAppVersionV2" : "LimitAppVersion");
    out.optimizeAppVersion = cfg.GetString("OptimizeAppVersion");
    out.limitResVersion = LimitMapOf(cfg.GetString("LimitResVersion"));
    out.reviewAppVersion = cfg.GetString("ReviewAppVersion");
    out.appStoreURL = cfg.GetString("AppStoreURL");
    out.newsURL = cfg.GetString("NewsUrl");
    out.channelSwitchURL = cfg.GetString("channelSwitch");
    if (platformCode == kGeneralAndroid) {
        std::string channel = channelName().value_or("");
        if (!channel.empty()) out.fullPlatformChannel = std::move(channel);
    }
    out.channelID = cfg.GetString("channelID");

    const std::string serverId = cfg.GetString("ServerID");
    const std::string serverUrl = cfg.GetString("ServerURL");
    const std::string serverName = cfg.GetString("ServerName");
    const std::string serverPayUrl = cfg.GetString("ServerPayURL");
    const std::string reviewServerId = cfg.GetString("ReviewServerID");
    const std::string reviewServerUrl = cfg.GetString("ReviewServerURL");
    const std::string reviewServerName = cfg.GetString("ReviewServerName");
    const std::string reviewServerPayUrl = cfg.GetString("ReviewServerPayURL");
    out.serverInfo =
        Engine::Format("{0};{1};{2};{3};{4};{5};{6};{7}", serverId, serverName, serverUrl, serverPayUrl,
                       reviewServerId, reviewServerName, reviewServerUrl, reviewServerPayUrl);

    out.maintain.on = Utils::GetBool(cfg.GetString("IsMaintain"));
    out.maintain.content = MessageText(cfg.GetString("MaintainContent"));
    out.maintain.start = Utils::GetDateTime(cfg.GetString("MaintainStart"));
    out.maintain.end = Utils::GetDateTime(cfg.GetString("MaintainEnd"));
    out.loginBox.on = Utils::GetBool(cfg.GetString("IsLoginBox"));
    out.loginBox.content = MessageText(cfg.GetString("LoginBoxContent"));
    out.loginBox.start = Utils::GetDateTime(cfg.GetString("LoginBoxStart"));
    out.loginBox.end = Utils::GetDateTime(cfg.GetString("LoginBoxEnd"));
    out.whiteListIP = ListOf(cfg.GetString("WhiteListIP"));
    out.whiteListAccount = ListOf(cfg.GetString("WhiteListAccount"));
}

}  // namespace

RemoteConf RemoteConf::Read(std::string_view text, int platformCode, const ChannelQuery& channelName) {
    RemoteConf conf;
    // Declared outside the try blocks because the later ones read it again, and ahead of `code`,
    // which borrows from it.
    std::optional<LightJson> document;
    std::optional<LightJson::Value> code;
    try {
        document = LightJson::Parse(text);
        // Returns with errCode still at its initial kUnreadable; nothing is logged on this path.
        if (!document || !document->Root().IsObject()) return conf;
        code = document->Root().Member("code");
        if (!code) return conf;
        // A number beyond 32 bits, such as 3000000000, raises here and ends as kUnreadable.
        conf.errCode = code->Int();
    } catch (const std::exception& error) {
        LogUtils::LogException(error);
        conf.errCode = kUnreadable;
        return conf;
    }
    try {
        // Has its own try block so that a failure here costs only the address and leaves errCode
        // as read.
        conf.ip = document->Root().GetString("ip");
    } catch (const std::exception& error) {
        LogUtils::LogException(error);
    }
    if (conf.errCode != 0) return conf;
    try {
        const std::optional<LightJson::Value> cfg = document->Root().Member("cfg");
        // errCode is already 0 here while hasCfg stays false, so a caller must test both before
        // using the values.
        if (!cfg || !cfg->IsObject()) return conf;
        RemoteConf staged;
        ReadCfg(*cfg, platformCode, channelName, staged);
        staged.errCode = 0;
        // Moved only after ReadCfg has returned, so the address is still in `conf` when the read
        // raises.
        staged.ip = std::move(conf.ip);
        staged.hasCfg = true;
        return staged;
    } catch (const std::exception& error) {
        // Half a configuration is worse than none: nothing of it is kept, and the step fails.
        LogUtils::LogException(error);
        // Replaces the 0 stored earlier, which would otherwise report success.
        conf.errCode = kUnreadable;
        return conf;
    }
}
