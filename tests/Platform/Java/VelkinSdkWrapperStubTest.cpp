/*
 * Exercises the stub of a static Java wrapper class: requests go in as static calls through the
 * in-process backend, and replies come out as messages in Engine::MessageQueue. The stub records
 * calls with their typed arguments, answers queries from defaults or scripted values, and posts
 * success or failure texts either on demand or as an automatic answer to a call. Registration is
 * tied to the stub's lifetime, so the fixture keeps one alive for as long as a test looks the
 * class up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "Platform/Engine/MessageQueue.h"
#include "Platform/Java/AndroidJavaClass.h"
#include "Platform/Java/JavaBridge.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"

namespace {

using Java::AndroidJavaClass;
using Java::JavaException;
using Java::ToJavaValue;
using Java::VelkinSdkWrapperStub;
using Text = std::optional<std::string>;

const std::string kWrapper(VelkinSdkWrapperStub::kClassName);

class VelkinSdkWrapperStubTest : public TestSupport::EngineTestBase {
protected:
    // Declared before sdk_, which registers itself with this backend while it is being constructed
    // and so needs it to exist first.
    std::shared_ptr<Java::InProcessJavaBackend> backend_ = Java::InProcessJavaBackend::Install();
    VelkinSdkWrapperStub sdk_{*backend_};
};

TEST_F(VelkinSdkWrapperStubTest, RequestsAreRecordedWithTheirTypedArguments) {
    AndroidJavaClass wrapper(kWrapper);
    wrapper.CallStatic("Setup", R"({"gameId":"g"})");
    wrapper.CallStatic("Share", "LinkShareOptions", R"({"Target":3})");
    // The C++ type of the argument picks the Java signature, so the integer type is spelled out. A
    // text such as "1" would look for a different method.
    wrapper.CallStatic("OpenGameUrl", int32_t{1});
    wrapper.CallStatic("Login");

    auto calls = sdk_.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "Setup");
    EXPECT_EQ(calls[0].TextArg(0), R"({"gameId":"g"})");
    EXPECT_EQ(calls[1].args, (std::vector<Java::JavaValue>{ToJavaValue("LinkShareOptions"),
                                                           ToJavaValue(R"({"Target":3})")}));
    EXPECT_EQ(calls[2].args, (std::vector<Java::JavaValue>{ToJavaValue(int32_t{1})}));
    EXPECT_TRUE(calls[3].args.empty());
    // The one live handle is the class held by the local wrapper; the four calls added none of
    // their own.
    EXPECT_EQ(backend_->LiveHandleCount(), 1u);
}

TEST_F(VelkinSdkWrapperStubTest, AnArgumentOfAnotherKindThanTheWrapperTakesIsNoSuchMethod) {
    AndroidJavaClass wrapper(kWrapper);
    // A plain try block instead of EXPECT_THROW, because the message is checked too. It names the
    // signature built from the argument: one String in, void out.
    try {
        wrapper.CallStatic("OpenGameUrl", "1");
        ADD_FAILURE() << "no JavaException";
    } catch (const JavaException& error) {
        EXPECT_STREQ(
            error.what(),
            "java.lang.NoSuchMethodError: no static method \"OpenGameUrl(Ljava/lang/String;)V\" in class "
            "\"com.brindle.sdk.VelkinSDKAndroidWrapper\"");
    }
    // The call fails at method lookup, so it does not show up among the recorded ones.
    EXPECT_EQ(sdk_.CallCount("OpenGameUrl"), 0u);
}

TEST_F(VelkinSdkWrapperStubTest, QueriesAnswerTheirDefaultsUntilScripted) {
    AndroidJavaClass wrapper(kWrapper);
    // The defaults differ in kind: an empty text, a Java null, an empty JSON object and an empty
    // JSON array.
    EXPECT_EQ(wrapper.CallStatic<Text>("GetVariant"), "");
    EXPECT_EQ(wrapper.CallStatic<Text>("GetLoginInfo"), std::nullopt);
    EXPECT_EQ(wrapper.CallStatic<Text>("GetParameters"), "{}");
    EXPECT_EQ(wrapper.CallStatic<Text>("GetAvailableShareTargets"), "[]");
    EXPECT_FALSE(wrapper.CallStatic<bool>("IsFeatureAvailable", int32_t{0}));

    sdk_.SetVariant("cn");
    // nullopt scripts a Java null, which callers can tell apart from an empty text.
    sdk_.SetSubvariant(std::nullopt);
    sdk_.SetDeviceId("device-1");
    sdk_.SetDistro("store");
    sdk_.SetText("GetUserId", "u-9");
    sdk_.SetFeatureAvailable(1, true);
    EXPECT_EQ(wrapper.CallStatic<Text>("GetVariant"), "cn");
    EXPECT_EQ(wrapper.CallStatic<Text>("GetSubvariant"), std::nullopt);
    EXPECT_EQ(wrapper.CallStatic<Text>("GetDeviceId"), "device-1");
    EXPECT_EQ(wrapper.CallStatic<Text>("GetDistro"), "store");
    EXPECT_EQ(wrapper.CallStatic<Text>("GetUserId"), "u-9");
    EXPECT_TRUE(wrapper.CallStatic<bool>("IsFeatureAvailable", int32_t{1}));
    EXPECT_FALSE(wrapper.CallStatic<bool>("IsFeatureAvailable", int32_t{0}));
    // SetText checks the method name and throws for this one instead of storing an answer for it.
    EXPECT_THROW(sdk_.SetText("ResetGuest", "x"), std::invalid_argument);
}

TEST_F(VelkinSdkWrapperStubTest, StartUpParametersAreOneJsonObjectOfTexts) {
    AndroidJavaClass wrapper(kWrapper);
    // An empty value keeps its key, and the quote inside a"b has to come out escaped for the
    // result to stay valid JSON.
    sdk_.SetParameters({{"dsn", "https://k@h/1"}, {"enabled", ""}, {"q", "a\"b"}});
    EXPECT_EQ(wrapper.CallStatic<Text>("GetParameters"),
              R"({"dsn":"https://k@h/1","enabled":"","q":"a\"b"})");
    // This text is handed out as it stands, with no JSON built around it: the caller gets the four
    // letters null, not a Java null.
    sdk_.SetParametersText("null");
    EXPECT_EQ(wrapper.CallStatic<Text>("GetParameters"), "null");
}

TEST_F(VelkinSdkWrapperStubTest, RepliesLandOnTheBridgeObject) {
    struct Case {
        const char* name;
        std::function<void()> post;
        std::string method;
        std::string text;
    };
    // The method name is an underscore, the request name, then Succeed or Failed. A failure record
    // leaves out the keys whose texts were not given, and the thread case joins before returning
    // so that its message is queued by the time TakeAll runs.
    const std::vector<Case> cases = {
        {"success", [&] { sdk_.PostSucceed("Login", R"({"loginInfo":{}})"); }, "_LoginSucceed",
         R"({"loginInfo":{}})"},
        {"raw failure", [&] { sdk_.PostFailed("Purchase", "null"); }, "_PurchaseFailed", "null"},
        {"failure record", [&] { sdk_.PostFailure("Quit", "USER_CANCELLED", "no", "by player"); },
         "_QuitFailed", R"({"error":"USER_CANCELLED","message":"no","detailMessage":"by player"})"},
        {"failure code only", [&] { sdk_.PostFailure("Setup", "NETWORK_ERROR"); }, "_SetupFailed",
         R"({"error":"NETWORK_ERROR"})"},
        {"from another thread", [&] { std::thread([&] { sdk_.PostSucceed("KickOut", "{}"); }).join(); },
         "_KickOutSucceed", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.post();
        auto posted = Engine::MessageQueue::Instance().TakeAll();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].objectName, "VelkinSDKAndroidBridge");
        EXPECT_EQ(posted[0].methodName, c.method);
        EXPECT_EQ(posted[0].text, c.text);
    }
    // A misspelt request name throws at once, so a typo in a test cannot turn into a message that
    // no one handles.
    EXPECT_THROW(sdk_.PostSucceed("Logn", "{}"), std::invalid_argument);
}

TEST_F(VelkinSdkWrapperStubTest, ReplyOnCallAnswersEveryCallOfTheRequestMethod) {
    sdk_.ReplyOnCall("KickOut", false, "{}");
    // Replaces the failure answer set just above. The reply is named KickOut but is triggered by
    // RegisterKickOut, and it is not used up: two calls give two messages.
    sdk_.ReplyOnCall("KickOut", true, R"({"reason":1})");
    AndroidJavaClass wrapper(kWrapper);
    wrapper.CallStatic("RegisterKickOut");
    wrapper.CallStatic("RegisterKickOut");
    auto posted = Engine::MessageQueue::Instance().TakeAll();
    ASSERT_EQ(posted.size(), 2u);
    for (const auto& message : posted) {
        EXPECT_EQ(message.methodName, "_KickOutSucceed");
        EXPECT_EQ(message.text, R"({"reason":1})");
    }
}

TEST_F(VelkinSdkWrapperStubTest, TheClassIsGoneWithTheStub) {
    {
        // Its destructor removes the class, and the fixture's earlier registration does not come
        // back even though sdk_ is still alive.
        VelkinSdkWrapperStub second(*backend_);  // replaces the fixture's registration
    }
    EXPECT_THROW(AndroidJavaClass{kWrapper}, JavaException);
}

}  // namespace
