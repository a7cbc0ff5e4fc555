#pragma once

// The crash and message reporting client. It is set up once, in the engine's first start-up
// phase (RegisterStartup), and during its set-up it calls its run-time options hook, which may
// change the options in place. It then applies the options: with an absent or empty DSN, or with
// `enabled` off, it stays disabled and drops every capture.
//
//   CrashReport::CrashReportClient::RegisterStartup(std::make_shared<MyOptions>());
//   ... Engine::Player::Boot runs the set-up ...
//   auto& client = CrashReport::CrashReportClient::Instance();
//   client.ConfigureScope([](CrashReport::Scope& scope) { scope.SetTag("build", "42"); });
//   client.CaptureMessage("set-up failed", CrashReport::EventLevel::Info,
//                         [](CrashReport::Scope& local) { local.Fingerprint = {"set-up"}; });
//
// Scope: one global scope, which ConfigureScope changes whether or not the client is enabled
// (the action runs at once, and what it raises reaches the caller). A capture copies it and lets
// the caller change that copy for the one message.
//
// Recording: captured events are kept in memory; on a desktop player each is also appended as
// one JSON line to "crash_events.jsonl" in the persistent-data folder. The DSN is never written
// to a log line or to that file.
//
// Threading: main thread only. Process-wide state: `Instance()`, restored by `ResetForTests()`.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/CrashReport/CapturedEvent.h"
#include "Platform/CrashReport/CrashReportOptions.h"
#include "Platform/CrashReport/OptionsConfiguration.h"
#include "Platform/CrashReport/Scope.h"

namespace CrashReport {

class CrashReportClient {
public:
    using ScopeAction = std::function<void(Scope&)>;
    // Told the name of each operation as it completes ("Init", "ConfigureScope", "CaptureMessage").
    using Observer = std::function<void(std::string_view operation)>;

    static constexpr std::string_view kEventsFileName = "crash_events.jsonl";

    static CrashReportClient& Instance();
    // Forgets, in place, the options, the scope, the captured events and the observer.
    static void ResetForTests();

    // Adds the client's set-up to the engine's first start-up phase, with `configuration` as its
    // options hook (null: the client's own options).
    static void RegisterStartup(std::shared_ptr<OptionsConfiguration> configuration);

    // The set-up: default options, then the hook, then the options take effect. A hook that
    // raises is logged and leaves the client disabled with its default options. A second Init
    // starts again from the defaults.
    void Init(OptionsConfiguration* configuration);
    bool IsInitialized() const { return initialized_; }
    bool IsEnabled() const { return enabled_; }
    const CrashReportOptions& Options() const { return options_; }

    void ConfigureScope(const ScopeAction& action);
    const Scope& CurrentScope() const { return scope_; }

    // Dropped while the client is disabled.
    void CaptureMessage(const std::string& message, EventLevel level = EventLevel::Info,
                        const ScopeAction& configureLocalScope = {});
    const std::vector<CapturedEvent>& Events() const { return events_; }

    void SetObserver(Observer observer) { observer_ = std::move(observer); }

private:
    CrashReportClient() = default;

    void Notify(std::string_view operation) const;
    void AppendToEventsFile(const CapturedEvent& event) const;

    CrashReportOptions options_;
    bool initialized_ = false;
    bool enabled_ = false;
    Scope scope_;
    std::vector<CapturedEvent> events_;
    Observer observer_;
};

}  // namespace CrashReport
