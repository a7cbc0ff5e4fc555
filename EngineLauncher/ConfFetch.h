#pragma once

// The remote configuration fetch and the platform codes. Start sets the guard, hides the tip,
// shows the loading bar at step 1, sends the funnel's start event, builds the two URLs and then,
// off the general build, sends one request (LauncherHttp). The document handler reads the whole
// document into a staging record and hands it to the owner only when the read succeeded; every
// failure ends in the owner's retry tip, whose button starts the fetch again. Success goes on to
// the owner's window check.
//
//   ConfFetch fetch(launcher, {.hideTip = ..., .showLoading = ..., ..., .done = ..., .failed = ...});
//   fetch.Start();
//
// The owner's facts are asked for when they are needed. The request's routines run on the host;
// no answer is handled once it is gone. Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineLauncher/RemoteConf.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/MonoBehaviour.h"

class ConfFetch {
public:
    static constexpr int PLATFORM_CODE_GENERAL = 100;
    static constexpr int PLATFORM_CODE_VELKIN = 700;

    struct Owner {
        std::function<void()> hideTip;
        std::function<void(int step)> showLoading;
        std::function<void()> hideLoading;
        // The platform folder and the installed app version, the update URL's last two parts.
        std::function<std::string()> osDir;
        std::function<std::string()> appVersion;
        // The client's address a reply named (also on a failure code).
        std::function<void(const std::string& ip)> clientAddress;
        // A completely read configuration: it replaces the last one whole.
        std::function<void(RemoteConf conf)> keep;
        // The fetch succeeded (or was not needed): the window check.
        std::function<void()> done;
        // The fetch failed with the code: the retry tip, whose button starts the fetch again.
        std::function<void(int errCode)> failed;
    };

    struct State {
        // The Java side's platform code, cached once positive.
        int platformCode = 0;
        int fullPlatformCode = 0;
        std::string confURL;
        std::string updateURL;
        // A fetch is under way.
        bool loading = false;
        // The server date of the last configuration reply and the device time it arrived at
        // (both the time of construction until a reply came).
        Engine::DateTime serverRecv;
        Engine::DateTime serverLocal;
    };

    ConfFetch(Engine::MonoBehaviour& host, Owner owner);
    // Bound to its host: a copy would run on the original's.
    ConfFetch(const ConfFetch&) = delete;
    ConfFetch& operator=(const ConfFetch&) = delete;

    // Fetches the remote configuration; the outcome arrives later. Does nothing while a fetch is
    // under way. Platform 100 fetches nothing.
    void Start();

    // The platform code, asked of the Java side until a call gives a positive one (a failed call
    // gives 0).
    int GetPlatform();
    // The full platform code on platform 700, else the platform code.
    int GetFullPlatform();
    // The server's clock: the server date of the last reply plus the device time that has passed
    // since it arrived. Device-local, no zone.
    Engine::DateTime ServerTime() const;

    // The configuration URL for platform code `platform` (with the channel name on 700) and the
    // update URL.
    void SetConfURLs(int platform);
    // The two handlers of the request, as it calls them; `platform` is the code the request was
    // made for.
    void OnLoadConfData(int platform, std::optional<std::vector<uint8_t>> body, Engine::DateTime serverDate);
    void OnLoadConfError();

    const State& state() const { return state_; }
    // Tests set up the fetch's state through this.
    State& state() { return state_; }

private:
    // The URL templates, settings of the deployment (LauncherSettings).
    static const std::string& STR_CONF_URL();
    static const std::string& STR_CONFCHANNEL_URL();
    static const std::string& STR_UPDATE_URL();

    void LoadConfDone();
    void LoadConfFail(int errCode, const std::string& errorMsg);
    void SetFullPlatformCode(const std::string& channel, const RemoteConf& cfg);

    Engine::MonoBehaviour* host_;
    Owner owner_;
    State state_;
};
