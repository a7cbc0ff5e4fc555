/*
 * Holds the crash-report options and a global scope, and turns messages into captured events.
 * RegisterStartup schedules Init, which settles whether the client is enabled; until then
 * CaptureMessage drops messages, while ConfigureScope already works. A capture goes to the desktop
 * file first, then into memory, and last to the observer.
 */
#include "Platform/CrashReport/CrashReportClient.h"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <fstream>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Time.h"

namespace CrashReport {

namespace {

}  // namespace

CrashReportClient& CrashReportClient::Instance() {
    static CrashReportClient client;
    return client;
}

// In place, so that references taken from Instance() stay valid.
void CrashReportClient::ResetForTests() { Instance() = CrashReportClient(); }

void CrashReportClient::RegisterStartup(std::shared_ptr<OptionsConfiguration> configuration) {
    // The lambda shares ownership of the configuration, so it is still alive when the start-up
    // phase runs. Init receives a plain pointer and does not keep it.
    Engine::Player::Instance().AddStartupHook(Engine::StartupPhase::CrashReportSetup, "CrashReport.Init",
                                              [configuration] { Instance().Init(configuration.get()); });
}

void CrashReportClient::Init(OptionsConfiguration* configuration) {
    // The hook works on a local object, so one that throws half-way leaves none of its changes in
    // the stored options.
    CrashReportOptions options;
    initialized_ = true;
    // Captures made while the hook runs are dropped, also during a second Init.
    enabled_ = false;
    try {
        if (configuration != nullptr) configuration->Configure(options);
    } catch (const std::exception& error) {
        // The hook's own text only: the client adds nothing of the options to the line.
        options_ = CrashReportOptions();
        Engine::Debug::LogError(fmt::format(
            "[CrashReport] the options configuration failed, the client stays disabled: {}",
            Engine::LogText::Escape(error.what())));
        Notify("Init");
        return;
    } catch (...) {
        options_ = CrashReportOptions();
        Engine::Debug::LogError("[CrashReport] the options configuration failed, the client stays disabled");
        Notify("Init");
        return;
    }
    options_ = std::move(options);
    enabled_ = options_.enabled && options_.dsn && !options_.dsn->empty();
    if (options_.debug) {
        Engine::Debug::Log(enabled_ ? "[CrashReport] enabled"
                                    : "[CrashReport] disabled: no DSN, or switched off");
    }
    Notify("Init");
}

void CrashReportClient::Notify(std::string_view operation) const {
    if (observer_) observer_(operation);
}

void CrashReportClient::ConfigureScope(const ScopeAction& action) {
    // An action that throws skips the notification; an empty one still causes it.
    if (action) action(scope_);
    Notify("ConfigureScope");
}

void CrashReportClient::CaptureMessage(const std::string& message, EventLevel level,
                                       const ScopeAction& configureLocalScope) {
    // When disabled, the local scope action does not run and the observer is not told.
    if (!enabled_) return;
    CapturedEvent event;
    event.message = message;
    event.level = level;
    event.scope = scope_;
    event.timestamp = Engine::Time::WallClockUnixSeconds();
    if (configureLocalScope) configureLocalScope(event.scope);
    // The event must be written before it is moved into the list below.
    if (Engine::IsDesktopPlatform(Engine::Application::platform())) AppendToEventsFile(event);
    events_.push_back(std::move(event));
    Notify("CaptureMessage");
}

void CrashReportClient::AppendToEventsFile(const CapturedEvent& event) const {
    const std::string folder = Engine::Application::persistentDataPath();
    if (folder.empty()) return;
    std::ofstream out(std::filesystem::path(folder) / kEventsFileName, std::ios::binary | std::ios::app);
    // The indent of -1 keeps the object on one line, and the error handler replaces invalid UTF-8
    // where the default would throw.
    out << event.ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    if (!out) Engine::Debug::LogWarning("[CrashReport] could not append to the events file");
}

}  // namespace CrashReport

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "CrashReportClient",
                                       &CrashReport::CrashReportClient::ResetForTests};

}  // namespace
