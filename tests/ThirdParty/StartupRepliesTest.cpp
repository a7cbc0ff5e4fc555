/*
 * Sends start-up replies to the wrapper as engine messages and checks their effects: a successful
 * SDK start sets up the analytics funnel, and a notch reply fills the screen facts the wrapper
 * keeps. Deliver takes raw text, which allows malformed replies, while utilInterface posts
 * well-formed ones that wait for Step. The funnel is watched from outside, by counting its first
 * event in the analytics client's journal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/Engine/MessageQueue.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "tests/ThirdParty/ServicesHarness.h"
#include "tests/support/Java/MossbrewSdkInterfaceStub.h"

namespace ThirdParty {
namespace {

using Engine::LogType;
using Java::MossbrewSdkInterfaceStub;

class StartupRepliesTest : public TestSupport::ServicesHarness {
protected:
    // The analytics client and the API level have to be ready before a reply arrives, since the
    // funnel tracks through the one and the notch reply reads the other.
    StartupRepliesTest() {
        Analytics::AnalyticsClient::Instance().Init("app-1", "https://receiver.example");
        androidBuild->SetSdkInt(33);
        wrapper = ThirdPartyWrapper::Instance();
    }

    // A reply as the Java side sends it, delivered by the next frame.
    void Deliver(const std::string& method, const std::string& text) {
        // The target is addressed by object name, so the wrapper must already exist in the scene
        // under this name.
        Engine::SendMessage("ThirdPartyWrapper", method, text);
        Step();
    }

    // Funnel set-ups so far: each sends step 1.
    static int StepOneEvents() {
        int count = 0;
        for (const auto& call : Analytics::AnalyticsClient::Instance().Calls()) {
            // The operation is tested first, so the arguments of other calls, such as Flush, are
            // not searched for an event id.
            if (call.operation == "Track" && call.arguments["properties"]["client_event_id"] == "1") ++count;
        }
        return count;
    }

    // Three values come from the reply and sdkInt from Android; the defaulted comparison checks
    // all four together.
    struct Notch {
        bool notchFit;
        int width;
        int height;
        int sdkInt;
        bool operator==(const Notch&) const = default;
    };
    Notch Facts() const {
        return {wrapper->NotchFit(), wrapper->NotchFitWidth(), wrapper->NotchFitHeight(), wrapper->SDK_INT()};
    }

    Engine::WeakRef<ThirdPartyWrapper> wrapper;
};

// The first field decides and is read as a number, so "01" counts as 1 and further fields are
// ignored. Other numbers, text and replies too short to unpack set up nothing and log no warning
// or error.
TEST_F(StartupRepliesTest, OnlyASuccessfulResultSetsUpTheFunnel) {
    struct Case {
        const char* name;
        std::string text;
        int setUps;
    };
    const Case cases[] = {
        {"success", MossbrewSdkInterfaceStub::Pack({"1"}), 1},
        {"success written 01", "01" "0002" "01", 1},
        {"success among more fields", MossbrewSdkInterfaceStub::Pack({"1", "ignored"}), 1},
        {"failure", MossbrewSdkInterfaceStub::Pack({"2"}), 0},
        {"zero", MossbrewSdkInterfaceStub::Pack({"0"}), 0},
        {"not a number", MossbrewSdkInterfaceStub::Pack({"ok"}), 0},
        {"no fields", "00", 0},
        {"empty", "", 0},
        {"one character", "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analytics::AnalyticsClient::Instance().ClearCalls();
        log.Clear();
        Deliver("InitSDKResult", c.text);
        EXPECT_EQ(StepOneEvents(), c.setUps);
        EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0);
    }
}

// Nothing remembers an earlier set-up: two results arriving in one Step send step 1 twice.
TEST_F(StartupRepliesTest, EverySuccessfulResultSetsUpTheFunnelAgain) {
    utilInterface->PostInitSDKResult(1);
    utilInterface->PostInitSDKResult(1);
    Step();
    EXPECT_EQ(StepOneEvents(), 2);
    EXPECT_EQ(Analytics::AnalyticsClient::Instance().SentRecords().size(), 2u);
}

TEST_F(StartupRepliesTest, AFailedStartIsIgnoredOnTheWrapper) {
    wrapper->InitSDKFail();
    EXPECT_EQ(StepOneEvents(), 0);
    EXPECT_TRUE(log.Entries().empty());
}

// A number that is missing or does not parse becomes 0: "12x" gives 0, but " 7 " gives 7 because
// spaces are tolerated. For the flag, "yes" counts as true, "0" and an empty text as false. The
// cases share one wrapper, so the last one also shows that an empty reply overwrites the 3 and 4
// left before it.
TEST_F(StartupRepliesTest, TheNotchReplyFillsTheFactsAndReadsTheApiLevel) {
    struct Case {
        const char* name;
        std::string text;
        Notch expected;
    };
    const Case cases[] = {
        {"all three", MossbrewSdkInterfaceStub::Pack({"1", "120", "80"}), {true, 120, 80, 33}},
        {"no notch", MossbrewSdkInterfaceStub::Pack({"0", "5", "6"}), {false, 5, 6, 33}},
        {"only the flag", MossbrewSdkInterfaceStub::Pack({"1"}), {true, 0, 0, 33}},
        {"values that do not parse", MossbrewSdkInterfaceStub::Pack({"yes", "12x", " 7 "}), {true, 0, 7, 33}},
        {"an empty flag", MossbrewSdkInterfaceStub::Pack({"", "3", "4"}), {false, 3, 4, 33}},
        {"empty", "", {false, 0, 0, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver("InitNotchFitModeResult", c.text);
        EXPECT_EQ(Facts(), c.expected);
    }
    EXPECT_TRUE(log.Entries().empty());
    // Reading the API level goes through Java handles, and none may stay open after the replies.
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

TEST_F(StartupRepliesTest, AFailedApiLevelReadIsLoggedAndKeepsTheEarlierLevel) {
    androidBuild->VersionClass().RemoveStaticField("SDK_INT");
    utilInterface->PostInitNotchFitModeResult(true, 10, 20);
    Step();
    // The level is -1 until a read succeeds, and the failed read does not hold back the three
    // values of the reply.
    EXPECT_EQ(Facts(), (Notch{true, 10, 20, -1}));
    ASSERT_EQ(Lines(LogType::Error).size(), 1u);
    // rfind with position 0 tests for a prefix, so the wording after the exception type stays
    // open.
    EXPECT_EQ(Lines(LogType::Error)[0].rfind("Java::JavaException: ", 0), 0u) << Lines(LogType::Error)[0];

    // Setting the level brings the field back. The read of 30 then gives the second removal an
    // earlier level to keep.
    androidBuild->SetSdkInt(30);
    utilInterface->PostInitNotchFitModeResult(false, 0, 0);
    Step();
    EXPECT_EQ(Facts(), (Notch{false, 0, 0, 30}));
    androidBuild->VersionClass().RemoveStaticField("SDK_INT");
    utilInterface->PostInitNotchFitModeResult(true, 1, 2);
    Step();
    EXPECT_EQ(Facts(), (Notch{true, 1, 2, 30}));
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

}  // namespace
}  // namespace ThirdParty
