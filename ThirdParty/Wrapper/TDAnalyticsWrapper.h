#pragma once

// The launch funnel: one analytics event "client_start" per step of the app's start, from the
// platform's start-up through the configuration fetch and the resource update to the loading of
// the game's code, plus a thin error-catching layer over the analytics client for the game.
//
// Each event carries, in this order, "client_event_id" (the step number as text),
// "client_event_name" (the step's name), "client_event_fail_code" (only when the code is not
// -1) and "client_event_fail_msg" (only for a present, non-empty message); all values are
// texts. Steps 1, 2, 3 and 11 are flushed at once, the others go with the client's own
// schedule.
//
//   TDAnalyticsWrapper::Instance().LoadConfStart();
//   TDAnalyticsWrapper::Instance().LoadConfFail(404, "timeout");
//   TDAnalyticsWrapper::Instance().UpdateResSuccess(1005);   // the version in the code property
//
// Set-up (Init, run by the platform wrapper on every start-up success): automatic tracking of
// every kind, the client's own logging off, every super property cleared (also those the SDK's
// analytics set-up added), then "os", "device_brand", "distro" and "variant" set, "server_id"
// and "server_name" unset, and step 1 sent and flushed. Each run repeats all of it.
//
// Errors: the funnel never stops the launcher. Every pass-through and every step catches what
// the client raises and logs it at the EXCEPTION level (the super-property builder logs the bare
// message at ERROR and sets nothing). Only the first three set-up steps and GetDistinctId let
// errors reach the caller.
//
// The client must have been initialised by the SDK's analytics set-up; this class never
// initialises it and always addresses its default instance. It holds no state of its own.
//
// Threading: main thread only. The singleton is created on first use without a lock and lives
// to the end of the process (ResetForTests drops it).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Analytics/AnalyticsClient.h"

namespace ThirdParty {

class TDAnalyticsWrapper {
public:
    using Properties = Analytics::AnalyticsClient::Properties;

    static constexpr const char* kEventName = "client_start";

    static TDAnalyticsWrapper& Instance();

    // The set-up; it raises what the client raises while enabling tracking, switching its log
    // off or clearing the super properties.
    void Init();
    // Sets "os", "device_brand", "distro" and "variant"; `inited` is not used.
    void SetCommonSuperProperties(bool inited);
    // Sends one funnel event (the game may send steps of its own); flushes for ids 1, 2, 3, 11.
    void TrackEvent(int32_t eventId, const std::string& eventName, int32_t code,
                    const std::optional<std::string>& log);

    void LoadConfStart();
    void LoadConfDone();
    void LoadConfFail(int32_t errCode, const std::optional<std::string>& errorMsg);
    void UpdateResStart();
    void UpdateResFail();
    void UpdateResDownload();
    void UpdateResDownloadDone();
    void UpdateResCompressFail(int32_t nErrorCode);
    void UpdateResSuccess(int32_t nResVersion);
    void LoadingStart();
    void LoadingCodeStart();

    // Pass-throughs to the client's default instance; each logs and swallows what it raises.
    // Properties are JSON objects (null for none).
    void Login(const std::string& account);
    void Logout();
    void Track(const std::string& eventName, const Properties& properties);
    void Flush();
    void ClearSuperProperties();
    void SetSuperProperties(const Properties& superProperties);
    void UserSet(const Properties& properties);
    void UnsetSuperProperty(const std::string& property);
    // Milliseconds since the Unix epoch, taken as now.
    void CalibrateTime(int64_t timestamp);

    // Lets errors pass (the client raises none).
    std::string GetDistinctId();
    // Nothing is shared with third parties; kept for the game's calls.
    void EnableThirdPartySharing(const std::string& shareType);

    // Drops the singleton (tests).
    static void ResetForTests();

private:
    TDAnalyticsWrapper() = default;

    void SetupTrack();
    static std::unique_ptr<TDAnalyticsWrapper>& InstanceSlot();
};

}  // namespace ThirdParty
