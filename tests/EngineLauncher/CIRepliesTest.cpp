/*
 * Plays the platform's replies to InitSDK against the booted splash scene and checks what follows:
 * analytics calls, error lines and wrapper objects. An answer has to be arranged before LoadBoot,
 * because the first wake already asks for the start. Replies arrive on the next Step, whereas a
 * direct InitSDK call on the component acts immediately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineLauncher/CI.h"
#include "Platform/Analytics/AnalyticsClient.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "tests/EngineLauncher/SplashHarness.h"

namespace {

using Engine::LogType;

class CIRepliesTest : public TestSupport::SplashHarness {
protected:
    CIRepliesTest() { client().Init("app-1", "https://receiver.example"); }

    static Analytics::AnalyticsClient& client() { return Analytics::AnalyticsClient::Instance(); }

    // The funnel's traffic as "track <id>" and "flush", in order.
    static std::vector<std::string> FunnelEvents() {
        std::vector<std::string> events;
        for (const auto& call : client().Calls()) {
            if (call.operation == "Track") {
                events.push_back("track " + call.arguments["properties"]["client_event_id"].get<std::string>());
            } else if (call.operation == "Flush") {
                events.push_back("flush");
            }
        }
        return events;
    }
};

TEST_F(CIRepliesTest, ASuccessfulStartSetsUpTheFunnelOnceForEachReply) {
    utilInterface->AnswerInitSDK(true);
    LoadBoot();
    // The replies wait for the next frame's message delivery.
    EXPECT_TRUE(FunnelEvents().empty());
    Step(0.25);
    // InitSDKResult on the wrapper, then InitSDKSuccess on the splash: two set-ups.
    EXPECT_EQ(FunnelEvents(), (std::vector<std::string>{"track 1", "flush", "track 1", "flush"}));
    EXPECT_EQ(client().SentRecords().size(), 2u);
    // Both replies find the wrapper made at boot, so no second one appears.
    EXPECT_EQ(ObjectsNamed("ThirdPartyWrapper").size(), 1u);
    // With the step above this makes 11 frames, one more than the splash needs at 0.25 seconds
    // each.
    RunFrames(10, 0.25);
    EXPECT_TRUE(scene.launcher->activeSelf());
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(CIRepliesTest, AFailedStartIsLoggedOnceAndTheSplashGoesOn) {
    utilInterface->AnswerInitSDK(false);
    LoadBoot();
    Step(0.25);
    EXPECT_EQ(Lines(LogType::Error), std::vector<std::string>{"InitSDKFail"});
    EXPECT_TRUE(FunnelEvents().empty());
    RunFrames(10, 0.25);
    EXPECT_TRUE(scene.launcher->activeSelf());
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(CIRepliesTest, TheSuccessReplyTextIsNotRead) {
    LoadBoot();
    for (const char* text : {"", "0", "02" "0001" "2" "0000", "anything at all"}) {
        SCOPED_TRACE(text);
        // Leaves just this reply's traffic in the list, so the expected pair is the same in each
        // round.
        client().ClearCalls();
        // Posts the splash's reply without the wrapper's, hence one set-up here and not two.
        utilInterface->PostInitSDKSuccess(text);
        Step(0.25);
        EXPECT_EQ(FunnelEvents(), (std::vector<std::string>{"track 1", "flush"}));
    }
    FinishSplash();
}

TEST_F(CIRepliesTest, RepliesRecreateAWrapperThatIsGone) {
    LoadBoot();
    ThirdParty::ThirdPartyWrapper::CleanUp();
    utilInterface->PostInitSDKFail();
    Step(0.25);
    EXPECT_EQ(ObjectsNamed("ThirdPartyWrapper").size(), 1u);
    // The boot made the first InitUtils call, and each recreated wrapper adds one: 2 after the
    // failure reply, 3 after the success reply.
    EXPECT_EQ(utilInterface->CallCount("InitUtils"), 2u);
    EXPECT_EQ(Lines(LogType::Error), std::vector<std::string>{"InitSDKFail"});

    ThirdParty::ThirdPartyWrapper::CleanUp();
    utilInterface->PostInitSDKSuccess();
    Step(0.25);
    EXPECT_EQ(ObjectsNamed("ThirdPartyWrapper").size(), 1u);
    EXPECT_EQ(utilInterface->CallCount("InitUtils"), 3u);
    // The list covers the whole test, so the failure reply added nothing to it.
    EXPECT_EQ(FunnelEvents(), (std::vector<std::string>{"track 1", "flush"}));
    FinishSplash();
}

TEST_F(CIRepliesTest, AStartRequestAfterStartUpSetsUpTheFunnelAtOnce) {
    LoadBoot();
    scene.component->InitSDK();
    // No Step comes before this check: the funnel is set up inside the call. The Java InitSDK
    // count stays at the one from boot.
    EXPECT_EQ(FunnelEvents(), (std::vector<std::string>{"track 1", "flush"}));
    EXPECT_EQ(utilInterface->CallCount("InitSDK"), 1u);
    FinishSplash();
}

}  // namespace
