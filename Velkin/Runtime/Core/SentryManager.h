#pragma once

// Configures the crash-report client from what the SDK's Java side hands over.
//
// Configure is the client's run-time options hook (it runs during the client's own set-up, the
// first start-up phase): it reads the start-up parameters into `Parameters`, switches on the
// three native switches, and, when the DSN is present, applies the parameters to the options
// and switches hang detection off. Without a DSN it logs an error and leaves the rest of the
// options as the client has them. A Java side without any parameter map counts as all
// defaults (so: no DSN). A parameter read that fails raises to the client, before any option
// changes.
//
// Setup runs in the after-assemblies-loaded hook: it sets the scope tags "velkin.variant" and
// "velkin.subvariant" (when present and not empty), "velkin.device_id", "velkin.distro" and
// "velkin.sdk.unity_version", querying the Java side in that order; nothing is caught.
//
// Both ask the Java side through the queries the Native bridge hands in (NativeFacts).
//
// The DSN never reaches a log line. Main thread only; no state beyond those queries.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/CrashReport/LogType.h"
#include "Platform/CrashReport/OptionsConfiguration.h"
#include "Velkin/Runtime/Core/EmptyStringToBoolConverter.h"
#include "Velkin/Runtime/Core/NativeFacts.h"
#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin::Core {

class SentryManager final : public CrashReport::OptionsConfiguration {
public:
    // The crash-report parameters of the Java side (all values arrive as texts).
    class Parameters final : public SerializableRecord<Parameters> {
    public:
        static constexpr std::string_view kClassName = "Parameters";

        std::optional<std::string> dsn;
        bool enabled = true;
        bool debugEnabled = false;
        bool sendDefaultPiiEnabled = true;
        bool attachScreenShotEnabled = false;
        int32_t maxBreadcrumbs = 100;
        std::optional<std::string> addBreadcrumbsForLogTypes;
        bool captureLoggingErrorEnabled = false;

        static void Members(auto& self, auto& visit) {
            visit("sentry_android_dsn", self.dsn);
            visit("sentry_unity_enabled", self.enabled, EmptyStringToBoolConverter{});
            visit("sentry_unity_debug_enabled", self.debugEnabled, EmptyStringToBoolConverter{});
            visit("sentry_unity_send_default_pii_enabled", self.sendDefaultPiiEnabled,
                  EmptyStringToBoolConverter{});
            visit("sentry_unity_attach_screenshot_enabled", self.attachScreenShotEnabled);
            visit("sentry_unity_max_breadcrumbs", self.maxBreadcrumbs);
            visit("sentry_unity_add_breadcrumb_log_types", self.addBreadcrumbsForLogTypes);
            visit("sentry_unity_capture_logging_error_enabled", self.captureLoggingErrorEnabled);
        }
    };

    explicit SentryManager(NativeFacts facts) : facts_(std::move(facts)) {}

    void Configure(CrashReport::CrashReportOptions& options) override;

    // Which engine log levels become breadcrumbs: all five off, then each comma-separated item
    // that, trimmed, is exactly a level's name ("Log", "Warning", "Assert", "Error",
    // "Exception") or the decimal number of one (0 to 4) turns that level on. Other items are
    // ignored.
    static std::map<CrashReport::LogType, bool> GetBreadcrumbsForLogType(
        const std::optional<std::string>& logTypesCsv);

    static void Setup(const NativeFacts& facts);

private:
    NativeFacts facts_;
};

}  // namespace Velkin::Core
