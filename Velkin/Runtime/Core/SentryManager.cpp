/*
 * Turns the Java side's start-up parameters into crash-report client options, and tags the
 * client's scope with facts about the install. Configure reads from the facts the object holds,
 * while Setup is static and reads from the facts passed to it, so the tags do not depend on the
 * parameter read. The breadcrumb list passes from Configure to GetBreadcrumbsForLogType, which
 * splits it, and then item by item to LogTypeOf, which decides what one item means.
 */
#include "Velkin/Runtime/Core/SentryManager.h"

#include <array>
#include <utility>

#include "Platform/CrashReport/CrashReportClient.h"
#include "Platform/Engine/TextUtil.h"
#include "Velkin/Runtime/Core/Log.h"
#include "Velkin/Runtime/Core/Version.h"

namespace Velkin::Core {

namespace {

// Tries the exact, case-sensitive names first and then a plain decimal number. Signs, inner spaces
// and the empty text match neither and give nullopt.
std::optional<CrashReport::LogType> LogTypeOf(std::string_view item) {
    using CrashReport::LogType;
    static constexpr std::array<LogType, 5> kTypes = {LogType::Error, LogType::Assert, LogType::Warning,
                                                      LogType::Log, LogType::Exception};
    for (LogType type : kTypes) {
        if (item == CrashReport::LogTypeName(type)) return type;
    }
    if (!item.empty() && item.find_first_not_of("0123456789") == std::string_view::npos) {
        // Only the five levels exist; a number outside them names nothing.
        int value = 0;
        for (char c : item) {
            value = value * 10 + (c - '0');
            // Checking after each digit also keeps a long number from overflowing: "12" gives 1,
            // then 12, and stops there, while "03" gives 0, then 3, and is accepted.
            if (value > 4) return std::nullopt;
        }
        return static_cast<LogType>(value);
    }
    return std::nullopt;
}

}  // namespace

void SentryManager::Configure(CrashReport::CrashReportOptions& options) {
    Parameters parameters = facts_.ReadParameters<Parameters>().value_or(Parameters());

    // These three are set ahead of the DSN check, so they hold even when the method returns early.
    options.androidNativeSupportEnabled = true;
    options.ndkIntegrationEnabled = true;
    options.ndkScopeSyncEnabled = true;

    if (!parameters.dsn || parameters.dsn->empty()) {
        Log::E<SentryManager>("The sentry dsn must be is not empty!");
        return;
    }
    Log::I<SentryManager>("Starting the crash-report client");

    options.enabled = parameters.enabled;
    options.debug = parameters.debugEnabled;
    options.attachStacktrace = true;
    options.sendDefaultPii = parameters.sendDefaultPiiEnabled;
    options.dsn = parameters.dsn;
    options.attachScreenshot = parameters.attachScreenShotEnabled;
    options.maxBreadcrumbs = parameters.maxBreadcrumbs;
    options.captureLogErrorEvents = parameters.captureLoggingErrorEnabled;
    options.addBreadcrumbsForLogType = GetBreadcrumbsForLogType(parameters.addBreadcrumbsForLogTypes);
    options.anrDetectionEnabled = false;
}

std::map<CrashReport::LogType, bool> SentryManager::GetBreadcrumbsForLogType(
    const std::optional<std::string>& logTypesCsv) {
    using CrashReport::LogType;
    // All five levels get an explicit false, so the client receives a complete map even for an
    // absent or empty list.
    std::map<LogType, bool> breadcrumbs = {
        {LogType::Log, false},   {LogType::Warning, false},   {LogType::Assert, false},
        {LogType::Error, false}, {LogType::Exception, false},
    };
    if (!logTypesCsv || logTypesCsv->empty()) return breadcrumbs;
    std::string_view rest = *logTypesCsv;
    while (true) {
        size_t comma = rest.find(',');
        // With no comma left, substr(0, npos) takes the whole remainder, so the last item is
        // handled before the loop ends. "Error, 2,foo" turns on Error and the level numbered 2 and
        // skips "foo"; a trailing comma just yields an empty item.
        std::string_view item = Engine::TextUtil::Trim(rest.substr(0, comma));
        if (std::optional<LogType> type = LogTypeOf(item)) breadcrumbs[*type] = true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return breadcrumbs;
}

void SentryManager::Setup(const NativeFacts& facts) {
    // The callback holds facts by reference, so facts must still be alive whenever the callback
    // runs.
    CrashReport::CrashReportClient::Instance().ConfigureScope([&facts](CrashReport::Scope& scope) {
        std::optional<std::string> variant = facts.variant();
        if (variant && !variant->empty()) scope.SetTag("velkin.variant", *variant);
        std::optional<std::string> subvariant = facts.subvariant();
        if (subvariant && !subvariant->empty()) scope.SetTag("velkin.subvariant", *subvariant);
        // Unlike the two variant tags, device id and distro are written even when absent, as an
        // empty text.
        scope.SetTag("velkin.device_id", facts.deviceId().value_or(""));
        scope.SetTag("velkin.distro", facts.distro().value_or(""));
        scope.SetTag("velkin.sdk.unity_version", std::string(Version::SDKVersion));
    });
}

}  // namespace Velkin::Core
