/*
 * Boots a player with the SDK's start-up hooks registered and follows the whole start: crash
 * reporting, analytics, the setup request to Java, then the first scene. The fixture prepares the
 * Java answers and a scene whose object records what had happened by the time it woke. Boot leaves
 * replies from Java waiting, so tests call Step to have them delivered. The failure tests show
 * which later steps a broken parameter or settings asset cuts off, and the last test searches the
 * whole log for confidential values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/SceneManager.h"
#include "Velkin/Runtime/Core/Log.h"
#include "Velkin/Runtime/Initializer.h"
#include "Velkin/Runtime/StartupHooks.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "tests/Velkin/Runtime/VelkinTestBase.h"

namespace {

using Json = nlohmann::ordered_json;

// A first-scene object that reports when it wakes.
class Waker final : public Engine::MonoBehaviour {
public:
    // Takes the action from the test, so each scene decides what to record.
    explicit Waker(std::function<void()> onAwake) : onAwake_(std::move(onAwake)) {}

protected:
    // Runs while the scene is loading, which is the moment whose state the test wants to see.
    void Awake() override { onAwake_(); }

private:
    std::function<void()> onAwake_;
};

class InitializerTest : public VelkinTest::VelkinTestBase {
protected:
    static constexpr const char* kDsn = "https://dsn-key-777@reports.example/9";

    // Sets up a start that succeeds, apart from the settings asset, which each test writes for
    // itself. Tests that call SetParameters again replace this whole set, not single keys.
    InitializerTest() {
        settings.engineVersion = "6.1.2-engine";
        // Has to follow the change of version, which otherwise would not reach the engine.
        ApplySettings();
        sdkWrapper->SetParameters({{"sentry_android_dsn", kDsn},
                                   {"thinking_data_app_id", "app-1"},
                                   {"thinking_data_receiver_url", "https://receiver.example"},
                                   {"thinking_data_log_enabled", "false"}});
        sdkWrapper->SetDeviceId("device-1");
        sdkWrapper->SetDistro("store");
        sdkWrapper->SetVariant("v1");
        // An empty subvariant must leave its tag off the crash-report scope.
        sdkWrapper->SetSubvariant("");
        // Registering stores the builder; it runs when Boot loads "Launch", and records the counts
        // at that moment.
        Engine::SceneManager::RegisterScene("Launch", [this] {
            Engine::GameObject::Create("Splash")->AddComponent<Waker>([this] {
                setupCallsAtWake = sdkWrapper->CallCount("Setup");
                bridgeAtWake = Engine::GameObject::Find("VelkinSDKAndroidBridge") != nullptr;
            });
        });
    }

    // The hooks must be registered before the player boots, because booting is what runs them.
    void Boot() {
        Velkin::StartupHooks::Register();
        Engine::Player::Instance().Boot("Launch");
    }

    std::vector<std::string> InfoLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : log.Entries()) {
            if (entry.type == Engine::LogType::Log) lines.push_back(entry.message);
        }
        return lines;
    }

    // Expects exactly one Setup call and parses its first argument, which is JSON text. If there
    // was none, the test has already failed and a null value is returned to avoid reading
    // calls[0].
    Json SetupRequest() const {
        auto calls = sdkWrapper->CallsTo("Setup");
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? Json() : Json::parse(*calls[0].TextArg(0));
    }

    // Starts at a count that no test expects, so a scene that never woke can't pass for a good
    // one.
    size_t setupCallsAtWake = 99;
    // Starts as true for the same reason: the expected value is false.
    bool bridgeAtWake = true;
};

TEST_F(InitializerTest, TheStartupPhasesRunInOrderAndSendTheSetupRequestBeforeTheSceneWakes) {
    WriteValidSettings();
    Boot();

    // Each hook logs its name when it begins, so the list fixes the order of the phases. The
    // analytics line comes after SetupByBeforeSceneLoad because that hook does the analytics
    // setup.
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{
                               "[VelkinSDK] SentryManager: Starting the crash-report client",
                               "[VelkinSDK] SetupByAfterAssembliesLoaded",
                               "[VelkinSDK] SetupByBeforeSceneLoad",
                               "[VelkinSDK] ThinkingDataManager: ThinkingDataAnalytics initialized",
                           }));
    // One request had gone out by then, so game code waking in the first scene already finds the
    // setup under way.
    EXPECT_EQ(setupCallsAtWake, 1u);
    // The bridge object comes later than the first scene's Awake; the next line shows it is there
    // once Boot returns.
    EXPECT_FALSE(bridgeAtWake);
    EXPECT_NE(Engine::GameObject::Find("VelkinSDKAndroidBridge"), nullptr);

    // The crash-report client's options hook asked first, before any start-up hook.
    EXPECT_EQ(sdkWrapper->Calls().front().method, "GetParameters");
    EXPECT_TRUE(CrashReport::CrashReportClient::Instance().IsEnabled());
    EXPECT_EQ(CrashReport::CrashReportClient::Instance().CurrentScope().GetTag("velkin.variant"), "v1");
    // The empty subvariant set by the fixture left no tag.
    EXPECT_EQ(CrashReport::CrashReportClient::Instance().CurrentScope().GetTag("velkin.subvariant"),
              std::nullopt);

    const Json request = SetupRequest();
    // Comparing the full text catches extra keys and a changed order as well as wrong values. The
    // distinct id is "device-1" because analytics identified the device before the request was
    // built.
    EXPECT_EQ(request.dump(), Json({{"gameId", "game-1"},
                                    {"publishableKey", kPublishableKey},
                                    {"endpoint", "https://api.example"},
                                    {"extra",
                                     {{"unity_version", "6.1.2-engine"},
                                      {"velkin_sdk_unity_version", "2.20.0"},
                                      {"thinking_data_distinct_id", "device-1"}}}})
                                  .dump());
    EXPECT_EQ(sdkWrapper->CallCount("KeepRenderingOnPause"), 0u);
}

TEST_F(InitializerTest, KeepRenderingIsAskedForOnlyWhenTheSettingsSaySo) {
    // The argument turns on the keep-rendering setting, which is off in the test above.
    WriteValidSettings(true);
    Boot();
    auto calls = sdkWrapper->Calls();
    // Guards the index calls.size() - 2 below, which would wrap round on a shorter list.
    ASSERT_GE(calls.size(), 2u);
    // The last call of the whole start, made directly after Setup.
    EXPECT_EQ(calls.back().method, "KeepRenderingOnPause");
    EXPECT_EQ(calls[calls.size() - 2].method, "Setup");
}

TEST_F(InitializerTest, WithoutAnalyticsTheDistinctIdIsTheGeneratedOne) {
    // Drops the analytics parameters, so that client is never initialised and never told the
    // device id.
    sdkWrapper->SetParameters({{"sentry_android_dsn", kDsn}});
    WriteValidSettings();
    Boot();
    // The request still needs an id, and takes the one the client generated for itself.
    EXPECT_EQ(SetupRequest()["extra"]["thinking_data_distinct_id"],
              Analytics::AnalyticsClient::Instance().GetDistinctId());
    EXPECT_FALSE(Analytics::AnalyticsClient::Instance().IsInitialized());
}

TEST_F(InitializerTest, AnIncompleteSettingsAssetEndsTheHookBeforeTheRequestAndKeepsFailing) {
    // The empty key fails the check, and rendering is switched on to show that this later step is
    // skipped too.
    WriteSettings(R"({"GameId":"game-1","PublishableKey":"","EnableKeepRenderingOnPause":true})");
    Boot();
    EXPECT_EQ(sdkWrapper->CallCount("Setup"), 0u);
    EXPECT_EQ(sdkWrapper->CallCount("KeepRenderingOnPause"), 0u);
    // Analytics is set up before the settings are read, so it is running although the hook then
    // failed.
    EXPECT_TRUE(Analytics::AnalyticsClient::Instance().IsInitialized());
    // The player logs the exception with the hook's name and carries on, which is why the bridge
    // below still exists.
    EXPECT_TRUE(log.Contains(Engine::LogType::Exception,
                             "Start-up hook Velkin.Initializer.SetupByBeforeSceneLoad: The PublishableKey of "
                             "VelkinSDKSettings cannot be null or empty"));
    EXPECT_NE(Engine::GameObject::Find("VelkinSDKAndroidBridge"), nullptr);
    // Cached, and still checked.
    EXPECT_THROW(Velkin::VelkinSDK::GetGameId(), std::invalid_argument);
}

TEST_F(InitializerTest, AFailedAnalyticsParameterReadEndsTheHookBeforeTheSettingsAreRead) {
    // The empty log flag doesn't convert to a boolean, and the exception ends the hook at its
    // first step.
    sdkWrapper->SetParameters({{"sentry_android_dsn", kDsn},
                               {"thinking_data_app_id", "app-1"},
                               {"thinking_data_receiver_url", "https://receiver.example"},
                               {"thinking_data_log_enabled", ""}});
    Boot();  // no settings asset at all: it is never asked for
    EXPECT_EQ(sdkWrapper->CallCount("Setup"), 0u);
    EXPECT_FALSE(Analytics::AnalyticsClient::Instance().IsInitialized());
    // If the settings had been requested, the missing asset would have been logged; its absence
    // proves the order.
    EXPECT_FALSE(log.AnyContains("VelkinSDKSettings asset was not found"));
    // The crash-report parameters ignore the analytics keys, so that client started as usual.
    EXPECT_TRUE(CrashReport::CrashReportClient::Instance().IsEnabled());
}

TEST_F(InitializerTest, ASuccessfulSetupReplyAppliesItsSuperProperties) {
    WriteValidSettings();
    // The answer is tied to the call but not delivered during it; the Step below brings it in.
    sdkWrapper->ReplyOnCall("Setup", true,
                            R"({"thinking_data_super_properties":{"channel":"c","variant":""}})");
    Boot();
    // Drops the lines of the start, leaving those written by the reply handler.
    log.Clear();
    Step();
    EXPECT_EQ(InfoLines(),
              (std::vector<std::string>{"[VelkinSDK] finished to setup", "[VelkinSDK] SetSuperProperties"}));
    // The reply is merged into what Boot had set: "distro" stays, "channel" is added, and the
    // empty "variant" removes the earlier "v1".
    EXPECT_EQ(Analytics::AnalyticsClient::Instance().GetSuperProperties().dump(),
              R"({"distro":"store","channel":"c"})");
}

TEST_F(InitializerTest, ASuccessWithoutSuperPropertiesOnlySaysSo) {
    WriteValidSettings();
    // With no super properties in the answer, the handler must not call the analytics client, so
    // its log line is missing.
    sdkWrapper->ReplyOnCall("Setup", true, "{}");
    Boot();
    log.Clear();
    Step();
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"[VelkinSDK] finished to setup"}));
}

TEST_F(InitializerTest, ASetupFailureIsCapturedAsOneGroupedMessageAndNothingElse) {
    WriteValidSettings();
    Boot();
    log.Clear();
    // Posted by hand after the start, in place of a reply tied to the call.
    sdkWrapper->PostFailure("Setup", "NETWORK_ERROR", "no route", "timeout after 10s");
    Step();

    const auto& events = CrashReport::CrashReportClient::Instance().Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message,
              "[VelkinSDK] Setup Error\nError Code: NETWORK_ERROR\nError Message: no route\n"
              "Error DetailMessage: timeout after 10s");
    EXPECT_EQ(events[0].level, CrashReport::EventLevel::Info);
    EXPECT_EQ(events[0].scope.GetTag("velkin.sdk.error"), "[VelkinSDK] Setup Error");
    // The fingerprint leaves out the code and the message, so failures with different causes are
    // grouped together.
    EXPECT_EQ(events[0].scope.Fingerprint, (std::vector<std::string>{"[VelkinSDK] Setup Error"}));
    // The tag belongs to the captured event alone. Left on the shared scope, it would mark every
    // later event as a setup error.
    EXPECT_EQ(CrashReport::CrashReportClient::Instance().CurrentScope().GetTag("velkin.sdk.error"),
              std::nullopt);
    // The failure goes to the crash report and not to the log as well.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(InitializerTest, AnUnreadableSetupFailureStillReachesTheHandler) {
    WriteValidSettings();
    Boot();
    // An empty text can't be parsed as an error, so a replacement with UNKNOWN_ERROR has to reach
    // the handler.
    sdkWrapper->PostFailed("Setup", "");
    Step();
    const auto& events = CrashReport::CrashReportClient::Instance().Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].message.find("Error Code: UNKNOWN_ERROR"), std::string::npos);
}

TEST_F(InitializerTest, NoLogLineCarriesASecret) {
    WriteValidSettings();
    sdkWrapper->ReplyOnCall("Setup", false, R"({"error":"SERVER_ERROR","message":"m"})");
    Boot();
    Step();
    Velkin::VelkinSDK::Login({});
    // The stray "x" after the object makes the JSON unreadable. A parse failure is the case of
    // interest, as an error line could easily quote its input.
    sdkWrapper->PostSucceed("Login",
                            R"({"loginInfo":{"velkinId":"v","identityToken":"identity-secret-5"}} x)");
    // Lacks its closing brace. It is posted before ShowAd is called, but waits for the Step below,
    // when the callback is in place.
    sdkWrapper->PostSucceed("ShowAd", R"({"status":1,"token":"ad-token-secret-6")");
    Velkin::VelkinSDK::ShowAd(Velkin::ShowAdOptions(), {});
    Step();
    Velkin::PurchaseOptions purchase;
    purchase.orderToken = "order-token-secret-7";
    // Logs a whole record that holds a token, to cover masking next to the parse failures.
    Velkin::Core::Log::I(purchase);
    // Cut short like the ad answer, but read directly by the call below, without a Step.
    sdkWrapper->SetText("GetLoginInfo", R"({"identityToken":"identity-secret-8")");
    EXPECT_EQ(Velkin::VelkinSDK::GetLoginInfo(), std::nullopt);

    // The Java side received the key unchanged.
    EXPECT_NE(sdkWrapper->CallsTo("Setup")[0].TextArg(0)->find(kPublishableKey), std::string::npos);
    // Makes sure the broken payloads really took the error path; otherwise the search below could
    // succeed for lack of any log lines.
    EXPECT_GE(log.Count(Engine::LogType::Error, "CreateSuccessFromJson failed"), 3);
    for (const char* secret : {kPublishableKey, "dsn-key-777", "identity-secret-5", "ad-token-secret-6",
                               "order-token-secret-7", "identity-secret-8"}) {
        EXPECT_FALSE(log.AnyContains(secret)) << secret;
    }
}

}  // namespace
