/*
 * Sets remote parameters on the Java wrapper, lets SentryManager turn them into crash-report
 * options, and checks each option. Configure always turns on the native switches once the
 * parameters have been read, but applies the remaining ones only when a DSN is present; a value
 * that doesn't convert raises before anything changes. Setup is tested apart from that: it puts
 * tags on the scope of a shared client, which therefore has to be reset between cases. The parser
 * for breadcrumb log types is a static function and gets a table of its own.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/Java/JavaException.h"
#include "Velkin/Runtime/Core/SentryManager.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Native/Native.h"
#include "tests/Velkin/Runtime/VelkinTestBase.h"

namespace {

using CrashReport::CrashReportOptions;
using CrashReport::LogType;
using Velkin::Core::SentryManager;

class SentryManagerTest : public VelkinTest::VelkinTestBase {
protected:
    // The part before the at sign is what the parameter test looks for in the log.
    static constexpr const char* kDsn = "https://dsn-secret-key@reports.example/42";

    // Starts from default options each time and reads whatever the wrapper holds at that moment,
    // so the parameters must be set before the call.
    CrashReportOptions Configured() {
        CrashReportOptions options;
        SentryManager(Velkin::Platform::Native::Facts()).Configure(options);
        return options;
    }
};

// Reduces the map to the types switched on. A std::map is walked in key order, so the expected
// lists follow the enum and not the order of the text: all five names in any order come out from
// Error to Exception.
std::vector<LogType> On(const std::map<LogType, bool>& map) {
    std::vector<LogType> on;
    for (const auto& [type, enabled] : map) {
        if (enabled) on.push_back(type);
    }
    return on;
}

TEST(SentryBreadcrumbsTest, GetBreadcrumbsForLogTypeTable) {
    struct Case {
        std::optional<std::string> csv;
        std::vector<LogType> on;
    };
    // Entries are trimmed and matched with exact case, so " Warning ,log" turns on Warning alone.
    // A number stands for the enum value, as "0,4" gives Error and Exception, but 7, -1 and "+2"
    // are dropped without an error. Naming a type twice changes nothing.
    const std::vector<Case> cases = {
        {std::string("Error, Exception"), {LogType::Error, LogType::Exception}},
        {std::string(" Warning ,log"), {LogType::Warning}},
        {std::string("3"), {LogType::Log}},
        {std::string("0,4"), {LogType::Error, LogType::Exception}},
        {std::string("Assert,Assert"), {LogType::Assert}},
        {std::string("7,-1,+2,error,LOG"), {}},
        {std::string(",,"), {}},
        {std::string(""), {}},
        {std::nullopt, {}},
        {std::string("Log,Warning,Assert,Error,Exception"),
         {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log, LogType::Exception}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv.value_or("(absent)"));
        std::map<LogType, bool> map = SentryManager::GetBreadcrumbsForLogType(c.csv);
        // All five types are present even for absent text; a type that is off is stored as false,
        // not left out.
        EXPECT_EQ(map.size(), 5u);
        EXPECT_EQ(On(map), c.on);
    }
}

TEST_F(SentryManagerTest, ParametersAreAppliedWhenTheDsnIsPresent) {
    // The flags are spelt "TRUE", "true" and "True" on purpose: case doesn't matter for them.
    sdkWrapper->SetParameters({
        {"sentry_android_dsn", kDsn},
        {"sentry_unity_enabled", "TRUE"},
        {"sentry_unity_debug_enabled", "true"},
        {"sentry_unity_send_default_pii_enabled", "false"},
        {"sentry_unity_attach_screenshot_enabled", "True"},
        {"sentry_unity_max_breadcrumbs", "25"},
        {"sentry_unity_add_breadcrumb_log_types", "Error,Exception"},
        {"sentry_unity_capture_logging_error_enabled", "false"},
    });
    CrashReportOptions options = Configured();
    EXPECT_TRUE(options.androidNativeSupportEnabled && options.ndkIntegrationEnabled &&
                options.ndkScopeSyncEnabled);
    EXPECT_EQ(options.dsn, kDsn);
    EXPECT_TRUE(options.enabled);
    EXPECT_TRUE(options.debug);
    // No parameter above names this option, so its value comes from elsewhere.
    EXPECT_TRUE(options.attachStacktrace);
    EXPECT_FALSE(options.sendDefaultPii);
    EXPECT_TRUE(options.attachScreenshot);
    EXPECT_EQ(options.maxBreadcrumbs, 25);
    EXPECT_FALSE(options.captureLogErrorEvents);
    // Configure has to pass the listed types through the same parser as the table test.
    EXPECT_EQ(On(options.addBreadcrumbsForLogType),
              (std::vector<LogType>{LogType::Error, LogType::Exception}));
    EXPECT_FALSE(options.anrDetectionEnabled);
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "[VelkinSDK] SentryManager: "));
    // The line before proves that something was logged, so this absence is not just an empty log.
    EXPECT_FALSE(log.AnyContains("dsn-secret-key"));
}

TEST_F(SentryManagerTest, MissingAndEmptyParameterTexts) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> extra;
        bool enabled;
        bool sendDefaultPii;
        int maxBreadcrumbs;
    };
    // A missing key and an empty text differ: with no key the client is enabled, with "" it is
    // off. The breadcrumb limit stays at its default of 100 in both.
    const std::vector<Case> cases = {
        {"missing keys take the defaults", {}, true, true, 100},
        {"empty converter texts read as false",
         {{"sentry_unity_enabled", ""}, {"sentry_unity_send_default_pii_enabled", ""}},
         false,
         false,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, as the case is const. The DSN is added because without one the other parameters
        // would not be applied.
        auto parameters = c.extra;
        parameters.emplace_back("sentry_android_dsn", kDsn);
        sdkWrapper->SetParameters(parameters);
        CrashReportOptions options = Configured();
        EXPECT_EQ(options.enabled, c.enabled);
        EXPECT_EQ(options.sendDefaultPii, c.sendDefaultPii);
        EXPECT_EQ(options.maxBreadcrumbs, c.maxBreadcrumbs);
        EXPECT_FALSE(options.debug);
        EXPECT_FALSE(options.attachScreenshot);
    }
}

TEST_F(SentryManagerTest, AParameterThatDoesNotConvertRaisesBeforeAnyOptionChanges) {
    // Empty text is an error for the limit and the screenshot flag, though the two flags in the
    // test above read it as false. "yes" and "1" are not accepted as booleans.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"sentry_unity_max_breadcrumbs", ""},
        {"sentry_unity_max_breadcrumbs", "abc"},
        {"sentry_unity_attach_screenshot_enabled", ""},
        {"sentry_unity_capture_logging_error_enabled", "yes"},
        {"sentry_unity_debug_enabled", "1"},
    };
    for (const auto& [key, value] : bad) {
        SCOPED_TRACE(key + "=" + value);
        sdkWrapper->SetParameters({{"sentry_android_dsn", kDsn}, {key, value}});
        CrashReportOptions options;
        EXPECT_THROW(SentryManager(Velkin::Platform::Native::Facts()).Configure(options), Velkin::Core::JsonReaderException);
        // The native switches are set even when there is no DSN, so finding one still off shows
        // that all values are converted before the first option is written.
        EXPECT_FALSE(options.androidNativeSupportEnabled);
    }
}

TEST_F(SentryManagerTest, WithoutADsnOnlyTheNativeSwitchesChange) {
    // Four ways to have no DSN: no key, an empty text, a JSON null in place of the object, and
    // other keys alone. In the last one the debug flag must have no effect.
    for (const char* parameters :
         {"{}", R"({"sentry_android_dsn":""})", "null", R"({"sentry_unity_debug_enabled":"true"})"}) {
        SCOPED_TRACE(parameters);
        // Needed for the count of exactly one error per case.
        log.Clear();
        sdkWrapper->SetParametersText(std::string(parameters));
        CrashReportOptions options = Configured();
        // Fresh defaults serve as the yardstick, so the test holds if a default changes.
        CrashReportOptions expected;
        EXPECT_TRUE(options.androidNativeSupportEnabled && options.ndkIntegrationEnabled &&
                    options.ndkScopeSyncEnabled);
        EXPECT_EQ(options.dsn, expected.dsn);
        EXPECT_EQ(options.debug, expected.debug);
        EXPECT_EQ(options.anrDetectionEnabled, expected.anrDetectionEnabled);
        EXPECT_EQ(options.addBreadcrumbsForLogType, expected.addBreadcrumbsForLogType);
        EXPECT_EQ(log.Count(Engine::LogType::Error,
                            "[VelkinSDK] SentryManager: The sentry dsn must be is not empty!"),
                  1);
    }
}

TEST_F(SentryManagerTest, SetupTagsTheScope) {
    struct Case {
        std::optional<std::string> variant;
        std::optional<std::string> subvariant;
        std::vector<std::pair<std::string, std::string>> tags;
    };
    // An empty variant and an absent one both add no tag, and the remaining tags keep their order.
    const std::vector<Case> cases = {
        {std::string("v1"),
         std::string("s1"),
         {{"velkin.variant", "v1"},
          {"velkin.subvariant", "s1"},
          {"velkin.device_id", "device-1"},
          {"velkin.distro", "store"},
          {"velkin.sdk.unity_version", "2.20.0"}}},
        {std::string(""),
         std::string("s1"),
         {{"velkin.subvariant", "s1"},
          {"velkin.device_id", "device-1"},
          {"velkin.distro", "store"},
          {"velkin.sdk.unity_version", "2.20.0"}}},
        {std::nullopt,
         std::nullopt,
         {{"velkin.device_id", "device-1"},
          {"velkin.distro", "store"},
          {"velkin.sdk.unity_version", "2.20.0"}}},
    };
    sdkWrapper->SetDeviceId("device-1");
    sdkWrapper->SetDistro("store");
    for (const Case& c : cases) {
        // The scope outlives a case. Without the reset, the "v1" tag of the first case would still
        // be there in the second.
        CrashReport::CrashReportClient::ResetForTests();
        sdkWrapper->SetVariant(c.variant);
        sdkWrapper->SetSubvariant(c.subvariant);
        SentryManager::Setup(Velkin::Platform::Native::Facts());
        EXPECT_EQ(CrashReport::CrashReportClient::Instance().CurrentScope().Tags(), c.tags);
    }
}

TEST_F(SentryManagerTest, AFailingQueryInSetupReachesTheCaller) {
    // Setup must not swallow the Java error, since the caller decides what a failed start means.
    sdkWrapper->Method("GetDistro").Throws("java.lang.RuntimeException: no distro");
    EXPECT_THROW(SentryManager::Setup(Velkin::Platform::Native::Facts()), Java::JavaException);
}

}  // namespace
