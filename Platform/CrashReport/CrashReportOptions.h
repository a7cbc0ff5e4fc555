#pragma once

// The crash-report client's options, as its options hook sees them during set-up
// (CrashReportClient::Init). The defaults are the client's own; a hook changes what it needs in
// place.
//
// The DSN is a secret: nothing in the client writes it to a log line or to the events file.

#include <map>
#include <optional>
#include <string>

#include "Platform/CrashReport/LogType.h"

namespace CrashReport {

struct CrashReportOptions {
    // Native layers: off until a configuration turns them on.
    bool androidNativeSupportEnabled = false;
    bool ndkIntegrationEnabled = false;
    bool ndkScopeSyncEnabled = false;

    // With an absent or empty DSN the client stays disabled.
    std::optional<std::string> dsn;
    bool enabled = true;
    bool debug = false;
    // Attach stack traces to captured messages.
    bool attachStacktrace = false;
    bool sendDefaultPii = false;
    bool attachScreenshot = false;
    int maxBreadcrumbs = 100;
    // Errors written to the engine log become events.
    bool captureLogErrorEvents = true;
    // Which engine log levels become breadcrumbs.
    std::map<LogType, bool> addBreadcrumbsForLogType = {
        {LogType::Error, true}, {LogType::Assert, true},    {LogType::Warning, true},
        {LogType::Log, true},   {LogType::Exception, true},
    };
    // Detection of an unresponsive app.
    bool anrDetectionEnabled = true;
};

}  // namespace CrashReport
