#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/Analytics/AutoTrackEventType.h"
#include "Platform/Engine/Time.h"
#include "tests/support/LauncherHarness.h"

namespace {

using Analytics::AnalyticsClient;
using Json = nlohmann::ordered_json;

class AnalyticsClientTest : public TestSupport::LauncherHarness {
protected:
    // Instance() hands out one shared object, so the exact counts and operation lists below hold
    // only if each test finds it empty.
    AnalyticsClient& client = AnalyticsClient::Instance();
};

TEST_F(AnalyticsClientTest, DistinctIdIsOneGeneratedIdUntilIdentifyAlsoBeforeInit) {
    // The first read fixes the generated ID: later reads, an unknown app ID and Init itself all
    // have to return the same one.
    const std::string before = client.GetDistinctId();
    EXPECT_EQ(before.size(), 36u);
    EXPECT_EQ(client.GetDistinctId(), before);
    EXPECT_EQ(client.GetDistinctId("unknown-app"), before);

    client.Init("app", "https://receiver.example");
    EXPECT_EQ(client.GetDistinctId(), before);
    client.Identify("device-1", "app");
    EXPECT_EQ(client.GetDistinctId(), "device-1");
    // An empty ID is ignored and does not erase the one set before.
    client.Identify("", "app");
    EXPECT_EQ(client.GetDistinctId(), "device-1");
}

TEST_F(AnalyticsClientTest, TheFirstInstanceIsTheDefaultAndEmptyInitIsRefused) {
    client.Init("", "https://receiver.example");
    EXPECT_FALSE(client.IsInitialized());
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "[Analytics] Init refused"));

    client.Init("first", "https://one.example");
    client.Init("second", "https://two.example");
    // Repeating an app ID neither replaces its URL nor adds an instance that could become the
    // default.
    client.Init("first", "https://ignored.example");
    EXPECT_EQ(client.ServerUrl(), "https://one.example");
    EXPECT_EQ(client.ServerUrl("second"), "https://two.example");
}

TEST_F(AnalyticsClientTest, OperationsBeforeInitAreJournaledAndIgnored) {
    client.SetSuperProperties({{"a", 1}});
    client.Track("e", {{"x", "y"}});
    client.Login("acc");
    client.Init("app", "https://receiver.example");

    // The ignored calls leave nothing behind for Init to pick up, yet the journal lists them: it
    // records what was called, not what took effect.
    EXPECT_EQ(client.GetSuperProperties(), Json::object());
    EXPECT_TRUE(client.PendingRecords().empty());
    EXPECT_EQ(client.GetAccountId(), std::nullopt);
    std::vector<std::string> operations;
    for (const auto& call : client.Calls()) operations.push_back(call.operation);
    EXPECT_EQ(operations, (std::vector<std::string>{"SetSuperProperties", "Track", "Login", "Init"}));
}

TEST_F(AnalyticsClientTest, SuperPropertiesSetUnsetAndClearKeepInsertionOrder) {
    client.Init("app", "https://receiver.example");
    client.SetSuperProperties({{"zeta", "z"}, {"alpha", 1}});
    client.SetSuperProperties({{"mid", false}, {"zeta", "z2"}});
    // Overwriting "zeta" changes its value in place, so it stays first, while the new key "mid"
    // goes to the end. Comparing the dumped text is what makes the order count.
    EXPECT_EQ(client.GetSuperProperties().dump(), R"({"zeta":"z2","alpha":1,"mid":false})");
    client.UnsetSuperProperty("alpha");
    EXPECT_EQ(client.GetSuperProperties().dump(), R"({"zeta":"z2","mid":false})");
    client.ClearSuperProperties();
    EXPECT_EQ(client.GetSuperProperties(), Json::object());
    EXPECT_THROW(client.SetSuperProperties(Json::array({1})), std::invalid_argument);
}

TEST_F(AnalyticsClientTest, AnEventCarriesSuperPropertiesUnderItsOwnAndTheAccount) {
    client.Init("app", "https://receiver.example");
    client.Identify("device-1", "app");
    client.Login("account-9");
    client.SetSuperProperties({{"distro", "store"}, {"variant", "v"}});
    client.Track("client_start", {{"client_event_id", "1"}, {"variant", "own"}});

    // A local vector, so that the reference `record` stays valid while later calls change the
    // client.
    std::vector<Json> pending = client.PendingRecords();
    ASSERT_EQ(pending.size(), 1u);
    const Json& record = pending[0];
    EXPECT_EQ(record["#type"], "track");
    EXPECT_EQ(record["#event_name"], "client_start");
    EXPECT_EQ(record["#distinct_id"], "device-1");
    EXPECT_EQ(record["#account_id"], "account-9");
    EXPECT_EQ(record["#time"], 1767225600000);
    // Super properties come first and the event's own are laid over them: "variant" keeps its
    // second place but takes the value "own", then "client_event_id" is appended.
    EXPECT_EQ(record["properties"].dump(), R"({"distro":"store","variant":"own","client_event_id":"1"})");

    client.Logout();
    client.Track("after");
    // After Logout the key is absent, not null or empty.
    EXPECT_FALSE(client.PendingRecords().back().contains("#account_id"));
}

TEST_F(AnalyticsClientTest, CalibrateTimeShiftsLaterRecords) {
    client.Init("app", "https://receiver.example");
    client.CalibrateTime(1767225600000 + 5000);
    RunFor(1.0);
    client.Track("e");
    // The calibrated time runs on with the harness clock: 1767225605000 plus 1000 ms for the
    // simulated second gives 1767225606000.
    EXPECT_EQ(client.PendingRecords().back()["#time"], 1767225600000 + 5000 + 1000);
}

TEST_F(AnalyticsClientTest, UserSetMergesUserPropertiesAndQueuesARecord) {
    client.Init("app", "https://receiver.example");
    client.UserSet({{"level", 3}});
    client.UserSet({{"name", "n"}, {"level", 4}});
    EXPECT_EQ(client.GetUserProperties().dump(), R"({"level":4,"name":"n"})");
    // The properties are merged into one object, but each UserSet call still queues a record of
    // its own.
    ASSERT_EQ(client.PendingRecords().size(), 2u);
    EXPECT_EQ(client.PendingRecords()[1]["#type"], "user_set");
}

TEST_F(AnalyticsClientTest, AutoTrackKeepsTheMaskPerInstanceAndJournalsItAsItsWireNumber) {
    using Analytics::AutoTrackEventType;
    client.Init("app", "https://receiver.example");
    client.Init("other", "https://receiver.example");
    struct Case {
        int mask;
        int wire;  // the number the journal and the instance keep
    };
    const Case cases[] = {
        {AutoTrackEventType::ALL, 243},
        {AutoTrackEventType::APP_START | AutoTrackEventType::APP_END, 3},
        {AutoTrackEventType::APP_CRASH, 16},
        {AutoTrackEventType::APP_INSTALL | AutoTrackEventType::APP_SCENE_LOAD |
             AutoTrackEventType::APP_SCENE_UNLOAD,
         224},
        {AutoTrackEventType::NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        client.ClearCalls();
        client.EnableAutoTrack(c.mask, {{"origin", "test"}});
        EXPECT_EQ(client.GetAutoTrackMask(), c.wire);
        const auto calls = client.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].operation, "EnableAutoTrack");
        EXPECT_EQ(calls[0].arguments, (Json{{"mask", c.wire}, {"properties", {{"origin", "test"}}}}));
    }

    // Each instance keeps its own mask, and one without an instance reads none.
    client.EnableAutoTrack(AutoTrackEventType::ALL, nullptr, "other");
    EXPECT_EQ(client.GetAutoTrackMask("other"), 243);
    EXPECT_EQ(client.GetAutoTrackMask(), 0);
    client.EnableAutoTrack(AutoTrackEventType::ALL, nullptr, "unknown");
    EXPECT_EQ(client.GetAutoTrackMask("unknown"), 0);
}

TEST_F(AnalyticsClientTest, FlushMovesPendingRecordsAndWritesLinesOnlyOnTheDesktop) {
    client.Init("app", "https://receiver.example");
    client.Track("on-device");
    client.Flush();
    EXPECT_TRUE(client.PendingRecords().empty());
    // Off the desktop the record still counts as sent, though the file stays empty.
    EXPECT_EQ(client.SentRecords().size(), 1u);
    EXPECT_EQ(ReadPersistent(std::string(AnalyticsClient::kEventsFileName)), "");

    settings.platform = Engine::RuntimePlatform::LinuxPlayer;
    ApplySettings();
    client.Track("one", {{"k", "v"}});
    client.Track("two");
    client.Flush();
    std::istringstream lines(ReadPersistent(std::string(AnalyticsClient::kEventsFileName)));
    std::vector<Json> written;
    for (std::string line; std::getline(lines, line);) written.push_back(Json::parse(line));
    // Two lines, not three: the event flushed before the platform changed is not written
    // afterwards. The sent list spans both flushes, hence 1 + 2 = 3 below.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["#event_name"], "one");
    EXPECT_EQ(written[0]["properties"].dump(), R"({"k":"v"})");
    EXPECT_EQ(written[1]["#event_name"], "two");
    EXPECT_EQ(client.SentRecords().size(), 3u);
}

TEST_F(AnalyticsClientTest, TheObserverSeesEachOperationInOrder) {
    std::vector<std::string> seen;
    // Set before Init so that Init is observed too.
    client.SetObserver([&seen](const Analytics::AnalyticsCall& call) { seen.push_back(call.operation); });
    client.Init("app", "https://receiver.example");
    client.Login("a", "");
    client.Logout("");
    EXPECT_EQ(seen, (std::vector<std::string>{"Init", "Login", "Logout"}));
    EXPECT_EQ(client.Calls()[1].arguments.dump(), R"({"accountId":"a"})");
}

TEST_F(AnalyticsClientTest, LoggingIsSilentUntilSwitchedOn) {
    // The same ignored call is made twice, so only the switch can explain the log line. The
    // refused Init above is a warning and appears without the switch.
    client.Track("before-init");
    EXPECT_FALSE(log.AnyContains("[Analytics]"));
    client.EnableLog(true);
    client.Track("before-init");
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "[Analytics] Track ignored"));
}

}  // namespace
