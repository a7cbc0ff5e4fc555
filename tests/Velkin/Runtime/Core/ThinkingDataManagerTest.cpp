/*
 * Drives ThinkingDataManager against an analytics client that journals each operation, and
 * compares the journal with the expected calls in order. Setup reads its parameters first, then
 * initialises the client, identifies the device, sets logging and sends the super properties; with
 * an empty or unreadable parameter the client is left untouched. The client is one shared
 * instance, so a test that runs several cases has to mind what earlier ones left in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Velkin/Runtime/Core/ThinkingDataManager.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Native/Native.h"
#include "tests/Velkin/Runtime/VelkinTestBase.h"

namespace {

using Json = nlohmann::ordered_json;
using Velkin::Core::ThinkingDataManager;

class ThinkingDataManagerTest : public VelkinTest::VelkinTestBase {
protected:
    // The same instance that the manager uses, which is why its journal shows the manager's calls.
    static Analytics::AnalyticsClient& client() { return Analytics::AnalyticsClient::Instance(); }
    // "Operation arguments" per journaled call.
    static std::vector<std::string> Journal() {
        std::vector<std::string> lines;
        // dump() without arguments writes compact JSON on one line, so a call can be compared as
        // plain text, key order included.
        for (const auto& call : client().Calls())
            lines.push_back(call.operation + " " + call.arguments.dump());
        return lines;
    }
};

TEST_F(ThinkingDataManagerTest, SetSuperPropertiesTable) {
    struct Case {
        const char* name;
        std::optional<Json> properties;
        std::vector<std::string> calls;
    };
    // An empty text or a null means "remove": each becomes an unset call, and these come before
    // the single set call with what is left. Zero, false and an empty object are real values and
    // are kept. An absent set makes no call at all, while an empty one is still sent.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, {}},
        {"empty", Json::object(), {R"(SetSuperProperties {"properties":{}})"}},
        {"empty variant",
         Json{{"distro", "store"}, {"variant", ""}},
         {R"(UnsetSuperProperty {"property":"variant"})",
          R"(SetSuperProperties {"properties":{"distro":"store"}})"}},
        {"kinds",
         Json{{"zero", 0},
              {"no", false},
              {"gone", ""},
              {"null", nullptr},
              {"obj", Json::object()},
              {"s", "x"}},
         {R"(UnsetSuperProperty {"property":"gone"})", R"(UnsetSuperProperty {"property":"null"})",
          R"(SetSuperProperties {"properties":{"zero":0,"no":false,"obj":{},"s":"x"}})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal would otherwise still hold the calls of the previous case.
        client().ClearCalls();
        ThinkingDataManager::SetSuperProperties(c.properties);
        EXPECT_EQ(Journal(), c.calls);
    }
}

TEST_F(ThinkingDataManagerTest, SetupInitialisesTheClientFromTheParameters) {
    sdkWrapper->SetParameters({{"thinking_data_app_id", "app-1"},
                               {"thinking_data_receiver_url", "https://receiver.example"},
                               {"thinking_data_log_enabled", "TRUE"}});
    sdkWrapper->SetDeviceId("device-1");
    sdkWrapper->SetDistro("store");
    // Empty on purpose: it must turn into an unset call, not into an empty property.
    sdkWrapper->SetVariant("");
    ThinkingDataManager::Setup(Velkin::Platform::Native::Facts());

    // Init has to come first, as the later calls act on the app it names. Identify precedes the
    // super properties, so the client knows the device before they are set.
    EXPECT_EQ(Journal(), (std::vector<std::string>{
                             R"(Init {"appId":"app-1","serverUrl":"https://receiver.example"})",
                             R"(Identify {"distinctId":"device-1"})",
                             R"(EnableLog {"enabled":true})",
                             R"(UnsetSuperProperty {"property":"variant"})",
                             R"(SetSuperProperties {"properties":{"distro":"store"}})",
                         }));
    // Entry 1 is the Identify call, which must be booked under the app id given to Init.
    EXPECT_EQ(client().Calls()[1].appId, "app-1");
    EXPECT_EQ(client().GetDistinctId(), "device-1");
    EXPECT_TRUE(log.Contains(Engine::LogType::Log,
                             "[VelkinSDK] ThinkingDataManager: ThinkingDataAnalytics initialized"));
}

TEST_F(ThinkingDataManagerTest, EmptyParametersOnlyWarn) {
    // An empty address, a missing app id, both missing, and a JSON null. Each ends in one warning
    // and no exception.
    for (const char* parameters : {R"({"thinking_data_app_id":"app","thinking_data_receiver_url":""})",
                                   R"({"thinking_data_receiver_url":"https://r"})", "{}", "null"}) {
        SCOPED_TRACE(parameters);
        log.Clear();
        sdkWrapper->SetParametersText(std::string(parameters));
        ThinkingDataManager::Setup(Velkin::Platform::Native::Facts());
        EXPECT_TRUE(Journal().empty());
        EXPECT_EQ(log.Count(Engine::LogType::Warning,
                            "[VelkinSDK] ThinkingDataManager: Initialization of "
                            "ThinkingDataAnalytics aborted, received empty parameters"),
                  1);
    }
}

TEST_F(ThinkingDataManagerTest, AFailedParameterReadRaisesBeforeTheClientIsTouched) {
    // Neither text is a boolean. The flag is used after Init, yet it must be converted before it,
    // or a failure would leave the client half set up.
    for (const char* value : {"", "on"}) {
        SCOPED_TRACE(value);
        sdkWrapper->SetParameters({{"thinking_data_app_id", "app"},
                                   {"thinking_data_receiver_url", "https://r"},
                                   {"thinking_data_log_enabled", value}});
        EXPECT_THROW(ThinkingDataManager::Setup(Velkin::Platform::Native::Facts()), Velkin::Core::JsonReaderException);
        EXPECT_TRUE(Journal().empty());
    }
}

TEST_F(ThinkingDataManagerTest, PutExtraWithDistinctIdReplacesAnEarlierEntry) {
    // The key is already there with an old value; the size of 2 at the end shows it was
    // overwritten, with "other" left alone.
    Velkin::ValueMap extra = {{"thinking_data_distinct_id", "old"}, {"other", 1}};
    ThinkingDataManager::PutExtraWithDistinctId(extra);
    // Setup was not run here, so the client must have an id to offer even before it is
    // initialised.
    EXPECT_EQ(extra["thinking_data_distinct_id"], client().GetDistinctId());
    EXPECT_NE(extra["thinking_data_distinct_id"], "old");
    EXPECT_EQ(extra.size(), 2u);
}

}  // namespace
