/*
 * Checks when the crash report client becomes enabled, what its scope holds and where captured
 * events go. An options hook fills in the DSN, either directly through Init or from a startup hook
 * during Boot, and the outcome decides whether CaptureMessage stores an event or drops it. Each
 * stored event takes the current scope plus its own changes. On the desktop it is also written as
 * a JSON line. The client is a shared instance, so state left by one Init is visible to the next.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/CrashReport/CrashReportClient.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/support/LauncherHarness.h"

namespace {

using CrashReport::CrashReportClient;
using CrashReport::CrashReportOptions;
using CrashReport::EventLevel;
using CrashReport::Scope;

// Adapts a lambda to the OptionsConfiguration interface, so each test can state its options
// inline.
class FixedOptions final : public CrashReport::OptionsConfiguration {
public:
    explicit FixedOptions(std::function<void(CrashReportOptions&)> configure)
        : configure_(std::move(configure)) {}
    void Configure(CrashReportOptions& options) override { configure_(options); }

private:
    std::function<void(CrashReportOptions&)> configure_;
};

class CrashReportClientTest : public TestSupport::LauncherHarness {
protected:
    void InitWithDsn(const std::string& dsn) {
        // `options` ends with this function, so Init has to be done with the pointer when it
        // returns. The DSN is captured by value.
        FixedOptions options([dsn](CrashReportOptions& o) { o.dsn = dsn; });
        client().Init(&options);
    }
    static CrashReportClient& client() { return CrashReportClient::Instance(); }
};

TEST_F(CrashReportClientTest, TheHookRunsInTheFirstStartupPhaseBeforeAnyOther) {
    std::vector<std::string> order;
    // The probe is registered first but expected second, which shows that the phase decides the
    // order and not the sequence of registration.
    Engine::Player::Instance().AddStartupHook(Engine::StartupPhase::AfterAssembliesLoaded, "probe",
                                              [&order] { order.push_back("after-assemblies"); });
    // Passed as a shared_ptr because the hook runs later, inside Boot, when a local of a helper
    // could be gone.
    CrashReportClient::RegisterStartup(std::make_shared<FixedOptions>([&order](CrashReportOptions& options) {
        order.push_back("options-hook");
        options.dsn = "https://key@reports.example/1";
    }));
    Engine::SceneManager::RegisterScene("Empty", [] {});
    Engine::Player::Instance().Boot("Empty");

    EXPECT_EQ(order, (std::vector<std::string>{"options-hook", "after-assemblies"}));
    EXPECT_TRUE(client().IsEnabled());
}

TEST_F(CrashReportClientTest, WhatLeavesTheClientDisabled) {
    struct Case {
        const char* name;
        std::function<void(CrashReportOptions&)> configure;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"no DSN", [](CrashReportOptions&) {}, false},
        {"empty DSN", [](CrashReportOptions& o) { o.dsn = ""; }, false},
        {"switched off",
         [](CrashReportOptions& o) {
             o.dsn = "https://k@h/1";
             o.enabled = false;
         },
         false},
        {"hook raises",
         [](CrashReportOptions& o) {
             o.dsn = "https://k@h/1";
             // The DSN is already set when the exception leaves the hook, so this row shows that a
             // usable DSN does not enable the client if the hook fails.
             throw std::runtime_error("bad");
         },
         false},
        {"DSN", [](CrashReportOptions& o) { o.dsn = "https://k@h/1"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedOptions options(c.configure);
        client().Init(&options);
        EXPECT_EQ(client().IsEnabled(), c.enabled);
        // Called in the disabled rows too: there it must be a harmless no-op that stores no event.
        client().CaptureMessage("m");
        EXPECT_EQ(client().Events().size(), c.enabled ? 1u : 0u);
        // Without the reset, options or events from one row could decide the checks of the next.
        CrashReportClient::ResetForTests();
    }
}

TEST_F(CrashReportClientTest, ARaisingHookIsLoggedAndTheDefaultsStay) {
    FixedOptions options([](CrashReportOptions& o) {
        // Assigned before the throw to show that half-filled options are discarded as a whole:
        // `debug` has to read false again afterwards.
        o.debug = true;
        throw std::runtime_error("parameters unreadable");
    });
    client().Init(&options);
    EXPECT_FALSE(client().Options().debug);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error,
                             "options configuration failed, the client stays disabled: "
                             "parameters unreadable"));
}

TEST_F(CrashReportClientTest, TheScopeIsConfiguredAlsoWhileDisabled) {
    // No Init comes before this, so tags and user set early are not lost.
    client().ConfigureScope([](Scope& scope) {
        scope.SetTag("b", "1");
        scope.SetTag("a", "2");
        scope.SetTag("b", "3");
        scope.User.id = "user-1";
    });
    const Scope& scope = client().CurrentScope();
    // Setting "b" again replaces its value but keeps its place ahead of "a".
    EXPECT_EQ(scope.Tags(), (std::vector<std::pair<std::string, std::string>>{{"b", "3"}, {"a", "2"}}));
    EXPECT_EQ(scope.User.id, "user-1");
}

TEST_F(CrashReportClientTest, ACaptureCopiesTheScopeAndItsLocalChangesStayWithTheEvent) {
    InitWithDsn("https://key@reports.example/1");
    client().ConfigureScope([](Scope& scope) { scope.SetTag("global", "g"); });
    // The callback gets the event's copy of the scope. "global" flows into that copy, while
    // "local" and the fingerprint must not flow back into the current scope, or they would mark
    // later events as well.
    client().CaptureMessage("failed", EventLevel::Info, [](Scope& local) {
        local.SetTag("local", "l");
        local.Fingerprint = {"group"};
    });

    ASSERT_EQ(client().Events().size(), 1u);
    const auto& event = client().Events()[0];
    EXPECT_EQ(event.message, "failed");
    EXPECT_EQ(event.level, EventLevel::Info);
    EXPECT_EQ(event.scope.GetTag("global"), "g");
    EXPECT_EQ(event.scope.GetTag("local"), "l");
    EXPECT_EQ(event.scope.Fingerprint, (std::vector<std::string>{"group"}));
    EXPECT_EQ(client().CurrentScope().GetTag("local"), std::nullopt);
    EXPECT_TRUE(client().CurrentScope().Fingerprint.empty());
}

TEST_F(CrashReportClientTest, OnTheDesktopEachEventIsOneJsonLineWithoutTheDsn) {
    settings.platform = Engine::RuntimePlatform::LinuxPlayer;
    ApplySettings();
    InitWithDsn("https://secret-key@reports.example/1");
    client().ConfigureScope([](Scope& scope) { scope.User.id = "u"; });
    client().CaptureMessage("one", EventLevel::Warning, [](Scope& s) { s.Fingerprint = {"f"}; });
    client().CaptureMessage("two");

    std::istringstream lines(ReadPersistent(std::string(CrashReportClient::kEventsFileName)));
    std::vector<nlohmann::ordered_json> written;
    for (std::string line; std::getline(lines, line);) {
        // The raw line is searched before it is parsed, so the key is found in whatever field it
        // might stand.
        EXPECT_EQ(line.find("secret-key"), std::string::npos);
        written.push_back(nlohmann::ordered_json::parse(line));
    }
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["level"], "warning");
    EXPECT_EQ(written[0]["message"], "one");
    // The user comes from the shared scope, the fingerprint from this event's own callback; both
    // end up in the one line.
    EXPECT_EQ(written[0]["user"]["id"], "u");
    EXPECT_EQ(written[0]["fingerprint"], nlohmann::ordered_json::array({"f"}));
    EXPECT_EQ(written[1]["message"], "two");
    EXPECT_FALSE(log.AnyContains("secret-key"));
}

TEST_F(CrashReportClientTest, OffTheDesktopNothingIsWritten) {
    InitWithDsn("https://k@h/1");
    client().CaptureMessage("kept in memory");
    EXPECT_EQ(client().Events().size(), 1u);
    // The harness's default platform is not a desktop one, so the event exists only in Events().
    EXPECT_EQ(ReadPersistent(std::string(CrashReportClient::kEventsFileName)), "");
}

}  // namespace
