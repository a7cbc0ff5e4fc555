#pragma once

// The analytics client: instances by app id, each with its distinct id, account, super
// properties, user properties and a queue of pending data records; a process-wide logging
// switch and time calibration. It records in memory. On a desktop player a flush also appends
// the flushed records, one JSON object per line, to "analytics_events.jsonl" in the
// persistent-data folder; sending to the receiver URL is not done here.
//
//   auto& analytics = Analytics::AnalyticsClient::Instance();
//   analytics.Init("app-id", "https://receiver.example");
//   analytics.Identify("device-1", "app-id");
//   analytics.SetSuperProperties({{"distro", "store"}});
//   analytics.Track("client_start", {{"client_event_id", "1"}});
//   analytics.Flush();
//
// Instances: the first instance initialised becomes the default one, which every operation
// addresses when its app id is "". An operation for an app id that has no instance (also any
// operation before the first Init) is kept in the journal and otherwise ignored; with logging
// on, the client says so on the engine log.
//
// Distinct id: each instance uses the id given to Identify, else one id that the client
// generates once per process. GetDistinctId never raises, also before any Init.
//
// Properties are JSON objects whose member order is kept (`nlohmann::ordered_json`). An argument
// that is neither an object nor null raises std::invalid_argument.
//
// Every operation is also written to a journal (`Calls`) and reported to the observer, so tests
// can check what reached the client and in which order.
//
// Threading: main thread only. Process-wide state: `Instance()`, restored by `ResetForTests()`.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Analytics/AnalyticsCall.h"

namespace Analytics {

class AnalyticsClient {
public:
    using Properties = nlohmann::ordered_json;
    using Observer = std::function<void(const AnalyticsCall&)>;

    static constexpr std::string_view kEventsFileName = "analytics_events.jsonl";

    static AnalyticsClient& Instance();
    // Forgets, in place, every instance, the journal, the observer, the generated id, the logging switch
    // and the time calibration.
    static void ResetForTests();

    // Initialises the instance of `appId`. Empty texts are refused (logged, nothing created); a
    // second Init of the same app id keeps the instance as it is.
    void Init(const std::string& appId, const std::string& serverUrl);
    bool IsInitialized(std::string_view appId = "") const;
    std::optional<std::string> ServerUrl(std::string_view appId = "") const;

    void EnableLog(bool enabled);
    bool IsLogEnabled() const { return logEnabled_; }

    // The id given to Identify; an empty id is ignored.
    void Identify(const std::string& distinctId, std::string_view appId = "");
    std::string GetDistinctId(std::string_view appId = "") const;

    // An empty account is ignored.
    void Login(const std::string& accountId, std::string_view appId = "");
    void Logout(std::string_view appId = "");
    std::optional<std::string> GetAccountId(std::string_view appId = "") const;

    // The mask is a combination of AutoTrackEventType bits; the properties go with every
    // automatic event.
    void EnableAutoTrack(int mask, const Properties& properties = nullptr, std::string_view appId = "");
    int GetAutoTrackMask(std::string_view appId = "") const;

    // Queues an event; its properties are the super properties with the event's own on top.
    void Track(const std::string& eventName, const Properties& properties = nullptr,
               std::string_view appId = "");
    // Moves the pending records to the sent ones (and to the events file on the desktop).
    void Flush(std::string_view appId = "");

    void SetSuperProperties(const Properties& properties, std::string_view appId = "");
    void UnsetSuperProperty(const std::string& property, std::string_view appId = "");
    void ClearSuperProperties(std::string_view appId = "");
    Properties GetSuperProperties(std::string_view appId = "") const;

    // Sets user properties and queues a "user_set" record.
    void UserSet(const Properties& properties, std::string_view appId = "");
    Properties GetUserProperties(std::string_view appId = "") const;

    // Takes the given time (milliseconds since the Unix epoch) as now; later records carry
    // times shifted by the same amount.
    void CalibrateTime(int64_t timestampMilliseconds);

    // Data records: {"#type", "#event_name" (events), "#time" (ms), "#distinct_id",
    // "#account_id" (when logged in), "properties"}.
    std::vector<Properties> PendingRecords(std::string_view appId = "") const;
    std::vector<Properties> SentRecords(std::string_view appId = "") const;

    std::vector<AnalyticsCall> Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

private:
    struct InstanceState {
        std::string appId;
        std::string serverUrl;
        std::optional<std::string> identifiedId;
        std::optional<std::string> accountId;
        Properties superProperties = Properties::object();
        Properties userProperties = Properties::object();
        int autoTrackMask = 0;
        Properties autoTrackProperties = Properties::object();
        std::vector<Properties> pending;
        std::vector<Properties> sent;
    };

    AnalyticsClient() = default;

    void Record(std::string operation, std::string_view appId, Properties arguments);
    InstanceState* Find(std::string_view appId, std::string_view operation);
    const InstanceState* Find(std::string_view appId) const;
    std::string DistinctIdOf(const InstanceState& instance) const;
    Properties MakeRecord(const InstanceState& instance, std::string_view type) const;
    void WriteToEventsFile(const std::vector<Properties>& records) const;
    void Say(std::string_view line) const;

    std::map<std::string, InstanceState, std::less<>> instances_;
    std::string defaultAppId_;
    mutable std::string generatedId_;
    bool logEnabled_ = false;
    int64_t timeOffsetMilliseconds_ = 0;
    std::vector<AnalyticsCall> calls_;
    Observer observer_;
};

}  // namespace Analytics
