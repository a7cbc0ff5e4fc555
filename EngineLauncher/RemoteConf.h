#pragma once

// The remote configuration document read into a staging record. The launcher reads the whole
// document here first and takes the record as its configuration only when the read succeeded,
// so a read that fails half-way never leaves some values new and others old.
//
// The document: a JSON object with "code" (an integer number, 0 = success), "ip" (a string,
// read whenever "code" is present) and, on success, "cfg" (an object of strings):
//
//   RemoteConf conf = RemoteConf::Read(text, ready::PLATFORM_CODE_VELKIN,
//                                      [] { return ThirdPartyWrapper::Instance()->GetChannelName(); });
//   if (conf.ip) ip = *conf.ip;
//   if (conf.errCode == 0 && conf.hasCfg) current = std::move(conf);
//
// Result code: kUnreadable (-99999) when the text does not parse, its top level is not an
// object, it has no "code", or an exception was raised while reading "code" or "cfg" (each such
// exception is logged at exception level); otherwise the integer of "code". Read never raises.
//
// Strings are read raw (see LightJson.h); a missing key or a value that is not a string reads as
// "". The platform code and the channel name decide which forced-update key is read and whether
// the full platform code is to be derived; the channel is asked for only on the publisher SDK's
// Android platform (700), and a query that raises fails the read of "cfg".
//
// Main thread (the channel query and the date parser's log line run on the caller's thread).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Engine/DateTime.h"

class RemoteConf {
public:
    static constexpr int kUnreadable = -99999;
    using ChannelQuery = std::function<std::optional<std::string>()>;

    static RemoteConf Read(std::string_view text, int platformCode, const ChannelQuery& channelName);

    int errCode = kUnreadable;
    // Present once "code" was read, whatever its value.
    std::optional<std::string> ip;
    // "code" was 0 and a "cfg" object was read completely; the values below hold it.
    bool hasCfg = false;

    std::string limitAppVersion;
    std::string optimizeAppVersion;
    std::unordered_map<std::string, int> limitResVersion;
    std::string reviewAppVersion;
    std::string appStoreURL;
    std::string newsURL;
    std::string channelSwitchURL;
    // The channel name the full platform code is to be derived from (platform 700 with a
    // non-empty channel), and the raw "channelID" that the derivation falls back on.
    std::optional<std::string> fullPlatformChannel;
    std::string channelID;
    std::string serverInfo;
    // A window the configuration opens for a span of server time.
    struct Window {
        bool on = false;
        std::string content;
        Engine::DateTime start;
        Engine::DateTime end;
    };
    // "IsMaintain", "MaintainContent", "MaintainStart", "MaintainEnd".
    Window maintain;
    // "IsLoginBox", "LoginBoxContent", "LoginBoxStart", "LoginBoxEnd": the notice window.
    Window loginBox;
    std::vector<std::string> whiteListIP;
    std::vector<std::string> whiteListAccount;
};
