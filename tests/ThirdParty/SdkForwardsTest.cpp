/*
 * Drives the wrapper's forwards to the Java SDK against a stubbed SDK and checks what comes back
 * to the caller. A test makes a request on the wrapper, posts a reply through sdkWrapper and calls
 * Step, which lets the reply arrive. The callbacks append to events, so one comparison checks both
 * which of them ran and in what order. An error while sending is set up with Throws and needs no
 * Step: it surfaces during the request itself, as an exception or as an immediate callback with an
 * error line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Application.h"
#include "Platform/Java/JavaException.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace ThirdParty {
namespace {

using Engine::LogType;

class SdkForwardsTest : public TestSupport::ServicesHarness {
protected:
    SdkForwardsTest() {
        // The receiver of the SDK's replies, as the start-up hooks leave it.
        Velkin::Platform::NativeAndroid::GameOnLoad();
        wrapper = ThirdPartyWrapper::Instance();
    }

    // What the caller's callbacks saw, in order.
    std::vector<std::string> events;
    // The closure holds its own copy of the event text but points back to the fixture, so it may
    // run in a later Step as long as the fixture lives.
    std::function<void()> Record(const std::string& event) {
        return [this, event] { events.push_back(event); };
    }
    std::function<void(const std::optional<std::string>&)> RecordUrl() {
        return [this](const std::optional<std::string>& url) {
            events.push_back("url " + url.value_or("<absent>"));
            // The error line of a failure comes after the callback.
            events.push_back("lines " + std::to_string(Lines(LogType::Error).size()));
        };
    }

    Engine::WeakRef<ThirdPartyWrapper> wrapper;
};

// These queries return their answer directly, so no Step is needed. Channel name and channel ID
// both come from the distro.
TEST_F(SdkForwardsTest, TheDirectForwardsAnswerWhatTheSdkSays) {
    sdkWrapper->SetDistro("store-cn");
    sdkWrapper->SetVariant("lite");
    // The two features get opposite answers, so a forward that asked about the other number would
    // fail its expectation.
    sdkWrapper->SetFeatureAvailable(0, true);
    sdkWrapper->SetFeatureAvailable(1, false);
    EXPECT_EQ(wrapper->GetChannelName(), "store-cn");
    EXPECT_EQ(wrapper->GetChannelID(), "store-cn");
    EXPECT_EQ(wrapper->GetVariant(), "lite");
    EXPECT_TRUE(wrapper->IsUpdateGameAvailable());
    EXPECT_FALSE(wrapper->IsChannelHasExitDialog());
    const auto checks = sdkWrapper->CallsTo("IsFeatureAvailable");
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].args, (std::vector<Java::JavaValue>{int32_t{0}}));
    EXPECT_EQ(checks[1].args, (std::vector<Java::JavaValue>{int32_t{1}}));

    // An absent distro has to arrive as nullopt, while an empty variant stays an empty string.
    sdkWrapper->SetDistro(std::nullopt);
    sdkWrapper->SetVariant("");
    EXPECT_EQ(wrapper->GetChannelName(), std::nullopt);
    EXPECT_EQ(wrapper->GetChannelID(), std::nullopt);
    EXPECT_EQ(wrapper->GetVariant(), "");
}

// The Java exception reaches the caller of these forwards and leaves no log line. UpdateGame and
// GetDownloadUrl behave differently: they catch it, log it and answer through the callback.
TEST_F(SdkForwardsTest, TheDirectForwardsAndQuitLetTheSdksErrorsPass) {
    struct Case {
        const char* javaMethod;
        std::function<void()> call;
    };
    // GetDistro and IsFeatureAvailable appear twice because two forwards share each of these Java
    // methods.
    const std::vector<Case> cases = {
        {"GetDistro", [&] { wrapper->GetChannelName(); }},
        {"GetDistro", [&] { wrapper->GetChannelID(); }},
        {"GetVariant", [&] { wrapper->GetVariant(); }},
        {"IsFeatureAvailable", [&] { wrapper->IsUpdateGameAvailable(); }},
        {"IsFeatureAvailable", [&] { wrapper->IsChannelHasExitDialog(); }},
        {"Quit", [&] { wrapper->QuitGame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.javaMethod);
        sdkWrapper->Method(c.javaMethod).Throws("sdk down");
        EXPECT_THROW(c.call(), Java::JavaException);
    }
    EXPECT_TRUE(log.Entries().empty());
}

// The kind of reply does not settle the outcome alone: "[1]" is posted as a success but cannot be
// read, so it ends in fail, while "null" is accepted as a success that carries no record.
TEST_F(SdkForwardsTest, UpdateGameRunsOneCallbackForItsReply) {
    struct Case {
        const char* name;
        bool succeed;
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"success", true, "{}", {"success"}},
        {"success without a record", true, "null", {"success"}},
        {"failure", false, R"({"error":"NETWORK_ERROR","message":"offline"})", {"fail"}},
        {"unreadable success", true, "[1]", {"fail"}},
        {"unreadable failure", false, "garbage", {"fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        wrapper->UpdateGame(Record("success"), Record("fail"));
        // Sending must not run a callback by itself; the outcome is known only after the reply.
        EXPECT_TRUE(events.empty());
        if (c.succeed) {
            sdkWrapper->PostSucceed("UpdateGame", c.text);
        } else {
            sdkWrapper->PostFailed("UpdateGame", c.text);
        }
        Step();
        EXPECT_EQ(events, c.expected);
    }
    // The request carries an empty JSON object as its first argument, although UpdateGame takes no
    // data from the caller.
    EXPECT_EQ(sdkWrapper->CallsTo("UpdateGame")[0].TextArg(0), "{}");
}

// A new request replaces the callbacks of the earlier one, and the first reply uses them up. The
// failure queued behind it and the success of the later Step then find nobody waiting.
TEST_F(SdkForwardsTest, UpdateGameAnswersOnlyOnceAndOnlyTheNewestRequest) {
    wrapper->UpdateGame(Record("first success"), Record("first fail"));
    wrapper->UpdateGame(Record("second success"), Record("second fail"));
    sdkWrapper->PostSucceed("UpdateGame", "{}");
    sdkWrapper->PostFailure("UpdateGame", "UNKNOWN_ERROR");
    Step();
    sdkWrapper->PostSucceed("UpdateGame", "{}");
    Step();
    EXPECT_EQ(events, std::vector<std::string>{"second success"});
}

TEST_F(SdkForwardsTest, UpdateGameWhoseSendingFailsLogsAndFailsAtOnce) {
    sdkWrapper->Method("UpdateGame").Throws("no store");
    EXPECT_NO_THROW(wrapper->UpdateGame(Record("success"), Record("fail")));
    // There was no Step yet, so fail ran before UpdateGame returned.
    EXPECT_EQ(events, std::vector<std::string>{"fail"});
    EXPECT_EQ(Lines(LogType::Error), std::vector<std::string>{"Java::JavaException: no store"});
    // No later reply reaches the failed request.
    sdkWrapper->PostSucceed("UpdateGame", "{}");
    Step();
    EXPECT_EQ(events, std::vector<std::string>{"fail"});
}

// Calling an empty std::function throws, so the success reply, the failure reply and the failed
// sending each have to cope with missing callbacks.
TEST_F(SdkForwardsTest, UpdateGameWithoutCallbacksCompletesOnEveryPath) {
    wrapper->UpdateGame(nullptr, nullptr);
    sdkWrapper->PostSucceed("UpdateGame", "{}");
    Step();
    wrapper->UpdateGame(nullptr, nullptr);
    sdkWrapper->PostFailure("UpdateGame", "UNKNOWN_ERROR");
    Step();
    sdkWrapper->Method("UpdateGame").Throws("no store");
    EXPECT_NO_THROW(wrapper->UpdateGame(nullptr, nullptr));
    EXPECT_EQ(log.Count(LogType::Exception), 0);
    // The single line belongs to the failed sending; the failure reply before it logged nothing.
    EXPECT_EQ(Lines(LogType::Error).size(), 1u);
}

// Each QuitGame call sends its own Quit, even while an earlier one is unanswered. A failure reply
// leaves the game running without a log line.
TEST_F(SdkForwardsTest, QuitGameQuitsOnlyWhenTheExitFlowSucceeds) {
    wrapper->QuitGame();
    wrapper->QuitGame();
    EXPECT_EQ(sdkWrapper->CallCount("Quit"), 2u);
    sdkWrapper->PostFailure("Quit", "USER_CANCELLED", "stay");
    Step();
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    EXPECT_TRUE(log.Entries().empty());
    // The failure that came first does not block this success.
    sdkWrapper->PostSucceed("Quit", "{}");
    Step();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

// The caller can tell a failure (empty string) from a success without a URL (absent value), but a
// success with an empty URL looks the same as a failure.
TEST_F(SdkForwardsTest, GetDownloadUrlAnswersOnceWithTheUrlOrEmpty) {
    struct Case {
        const char* name;
        bool succeed;
        std::string text;
        std::vector<std::string> events;
        // Lines the bridge writes about a reply it cannot read, before this forward's own.
        size_t bridgeLines;
        std::vector<std::string> ownLines;
    };
    const Case cases[] = {
        {"a URL", true, R"({"downloadUrl":"https://store.example/app"})", {"url https://store.example/app", "lines 0"}, 0, {}},
        {"an empty URL", true, R"({"downloadUrl":""})", {"url ", "lines 0"}, 0, {}},
        {"a record without a URL", true, "{}", {"url <absent>", "lines 0"}, 0, {}},
        {"no record", true, "null", {"url <absent>", "lines 0"}, 0, {}},
        {"a failure", false, R"({"error":"NETWORK_ERROR","message":"offline"})", {"url ", "lines 0"}, 0,
         {"GetDownloadUrl failed: offline"}},
        {"a failure without a message", false, R"({"error":"NETWORK_ERROR"})", {"url ", "lines 0"}, 0,
         {"GetDownloadUrl failed: "}},
        {"an unreadable reply", true, "[1]", {"url ", "lines 1"}, 1,
         {"GetDownloadUrl failed: The SDK's reply could not be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        log.Clear();
        wrapper->GetDownloadUrl(RecordUrl());
        if (c.succeed) {
            sdkWrapper->PostSucceed("GetDownloadUrl", c.text);
        } else {
            sdkWrapper->PostFailed("GetDownloadUrl", c.text);
        }
        // A second reply of the same request reaches nobody.
        sdkWrapper->PostSucceed("GetDownloadUrl", R"({"downloadUrl":"https://late.example"})");
        Step();
        EXPECT_EQ(events, c.events);
        const std::vector<std::string> lines = Lines(LogType::Error);
        // For the unreadable reply the callback saw 1 line, the bridge's, and the forward's own
        // line makes 1 + 1 = 2. The check has to stop the test on a mismatch, because the range
        // below starts bridgeLines into the vector.
        ASSERT_EQ(lines.size(), c.bridgeLines + c.ownLines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(c.bridgeLines), lines.end()), c.ownLines);
    }
}

// The order differs from a failure reply: the error is logged before the callback runs, so the
// callback already counts one line.
TEST_F(SdkForwardsTest, GetDownloadUrlWhoseSendingFailsLogsAndAnswersEmptyAtOnce) {
    sdkWrapper->Method("GetDownloadUrl").Throws("no wrapper");
    wrapper->GetDownloadUrl(RecordUrl());
    EXPECT_EQ(events, (std::vector<std::string>{"url ", "lines 1"}));
    EXPECT_EQ(Lines(LogType::Error), std::vector<std::string>{"Java::JavaException: no wrapper"});
    EXPECT_NO_THROW(wrapper->GetDownloadUrl(nullptr));
    sdkWrapper->PostSucceed("GetDownloadUrl", "{}");
    Step();
    // Still the two entries of the first call: the request with a null callback and the reply
    // after it added nothing.
    EXPECT_EQ(events.size(), 2u);
}

// The nested request is made while the first reply is being handled and must outlive that
// delivery. If the pending callback were cleared only after it had run, the new one would be lost.
// Here "a" goes to the first callback, "b" to the second, and "c" finds nobody.
TEST_F(SdkForwardsTest, ACallbackThatAsksAgainGetsItsOwnNextReply) {
    wrapper->GetDownloadUrl([this](const std::optional<std::string>& url) {
        events.push_back("first " + url.value_or("<absent>"));
        wrapper->GetDownloadUrl([this](const std::optional<std::string>& again) {
            events.push_back("second " + again.value_or("<absent>"));
        });
    });
    sdkWrapper->PostSucceed("GetDownloadUrl", R"({"downloadUrl":"a"})");
    Step();
    sdkWrapper->PostSucceed("GetDownloadUrl", R"({"downloadUrl":"b"})");
    sdkWrapper->PostSucceed("GetDownloadUrl", R"({"downloadUrl":"c"})");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"first a", "second b"}));
}

}  // namespace
}  // namespace ThirdParty
