/*
 * Drives the SDK stub through the in-process Java backend and checks traffic in both directions.
 * Calls go from AndroidJavaClass through the backend to the stub, which records them and answers
 * from scripted values. Replies start at the stub's Post methods, or at an answered InitSDK call,
 * and land in Engine::MessageQueue, where the tests drain them with TakeAll and compare object,
 * method and text. GoogleTest builds the fixture anew for each test, so every test scripts its own
 * stub.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Engine/MessageQueue.h"
#include "Platform/Java/AndroidJavaClass.h"
#include "Platform/Java/JavaBridge.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/Java/MossbrewSdkInterfaceStub.h"

namespace {

using Java::AndroidJavaClass;
using Java::AndroidJavaObject;
using Java::ByteArray;
using Java::MossbrewSdkInterfaceStub;

const std::string kInterface(MossbrewSdkInterfaceStub::kClassName);

class MossbrewSdkInterfaceStubTest : public TestSupport::EngineTestBase {
protected:
    // The launcher's call shape: class, then "getInstance", then the method; handles go back after.
    template <typename R = void, typename... Args>
    R CallOnSingleton(std::string_view method, Args&&... args) {
        // Both handles are locals, so they are released on return and also when the call throws.
        // The checks for zero live handles rest on that.
        AndroidJavaClass type(kInterface);
        AndroidJavaObject instance = type.CallStatic<AndroidJavaObject>("getInstance");
        return instance.Call<R>(method, std::forward<Args>(args)...);
    }

    // Must stay above utils_: members are built in declaration order and the stub's constructor
    // takes the backend. Destruction runs the other way, stub first.
    std::shared_ptr<Java::InProcessJavaBackend> backend_ = Java::InProcessJavaBackend::Install();
    MossbrewSdkInterfaceStub utils_{*backend_};
};

TEST_F(MossbrewSdkInterfaceStubTest, CallsReachTheSingletonAndLeaveNoHandle) {
    CallOnSingleton("InitUtils");
    CallOnSingleton("InitSDK", "", false);
    CallOnSingleton("JumpToAppStore", "market://details?id=x", "");

    auto initSdk = utils_.CallsTo("InitSDK");
    ASSERT_EQ(initSdk.size(), 1u);
    EXPECT_FALSE(initSdk[0].isStatic);
    EXPECT_EQ(initSdk[0].instanceId, utils_.Instance()->Id());
    EXPECT_EQ(initSdk[0].args,
              (std::vector<Java::JavaValue>{Java::ToJavaValue(""), Java::ToJavaValue(false)}));
    EXPECT_EQ(utils_.CallCount("InitUtils"), 1u);
    EXPECT_EQ(utils_.CallsTo("JumpToAppStore").at(0).TextArg(1), "");
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);
}

TEST_F(MossbrewSdkInterfaceStubTest, PlatformAndFilesAreScripted) {
    EXPECT_EQ(CallOnSingleton<int32_t>("GetPlatform"), 0);
    utils_.SetPlatform(700);
    EXPECT_EQ(CallOnSingleton<int32_t>("GetPlatform"), 700);

    utils_.SetFile("android/clr/eg1.bin", ByteArray{0xCA, 0xFE});
    EXPECT_EQ(CallOnSingleton<std::optional<ByteArray>>("LoadFile", "android/clr/eg1.bin"),
              ByteArray({0xCA, 0xFE}));
    // A path that was not set and one that was removed both read as null, not as an empty array.
    EXPECT_EQ(CallOnSingleton<std::optional<ByteArray>>("LoadFile", "android/clr/tp1.bin"), std::nullopt);
    utils_.RemoveFile("android/clr/eg1.bin");
    EXPECT_EQ(CallOnSingleton<std::optional<ByteArray>>("LoadFile", "android/clr/eg1.bin"), std::nullopt);
}

TEST_F(MossbrewSdkInterfaceStubTest, AMissingSingletonIsANullObject) {
    utils_.SetInstanceAvailable(false);
    // getInstance yields a null object here, and the call on it throws before the stub can record
    // anything, hence the zero count below.
    EXPECT_THROW(CallOnSingleton("InitUtils"), Java::JavaException);
    EXPECT_EQ(utils_.CallCount("InitUtils"), 0u);
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);
    utils_.SetInstanceAvailable(true);
    EXPECT_NO_THROW(CallOnSingleton("InitUtils"));
}

TEST_F(MossbrewSdkInterfaceStubTest, PackedRepliesCountFieldsAndLengths) {
    EXPECT_EQ(MossbrewSdkInterfaceStub::Pack({}), "00");
    // Two digits of field count, then four digits of length before each text: 02, then 0001 and 1,
    // then 0003 and abc.
    EXPECT_EQ(MossbrewSdkInterfaceStub::Pack({"1", "abc"}),
              "0200011"
              "0003abc");
    // An empty field is just its length 0000. The colon needs no escape because the lengths mark
    // where a field ends.
    EXPECT_EQ(MossbrewSdkInterfaceStub::Pack({"", "1:2"}),
              "020000"
              "00031:2");
    // "é" is one UTF-16 unit, the emoji two.
    EXPECT_EQ(MossbrewSdkInterfaceStub::Pack({"\xC3\xA9\xF0\x9F\x98\x80"}), "010003\xC3\xA9\xF0\x9F\x98\x80");
    // The limits follow from the digit widths: 100 fields do not fit in two digits, nor a length
    // of 10000 in four.
    EXPECT_THROW(MossbrewSdkInterfaceStub::Pack(std::vector<std::string>(100, "x")), std::invalid_argument);
    EXPECT_THROW(MossbrewSdkInterfaceStub::Pack({std::string(10000, 'x')}), std::invalid_argument);
}

TEST_F(MossbrewSdkInterfaceStubTest, RepliesLandOnTheWrapperAndSplashObjects) {
    struct Case {
        const char* name;
        std::function<void()> post;
        std::string object;
        std::string method;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"start-up result", [&] { utils_.PostInitSDKResult(1); }, "ThirdPartyWrapper", "InitSDKResult",
         "0100011"},
        {"notch facts", [&] { utils_.PostInitNotchFitModeResult(true, 120, 80); }, "ThirdPartyWrapper",
         "InitNotchFitModeResult",
         "03"
         "0001"
         "1"
         "0003"
         "120"
         "0002"
         "80"},
        {"splash success", [&] { utils_.PostInitSDKSuccess("ok"); }, "CI", "InitSDKSuccess", "ok"},
        {"splash failure", [&] { utils_.PostInitSDKFail(); }, "CI", "InitSDKFail", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.post();
        // TakeAll empties the queue, so each case sees only its own message.
        auto posted = Engine::MessageQueue::Instance().TakeAll();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].objectName, c.object);
        EXPECT_EQ(posted[0].methodName, c.method);
        EXPECT_EQ(posted[0].text, c.text);
    }
}

TEST_F(MossbrewSdkInterfaceStubTest, AnsweredInitSdkPostsTheStartUpRepliesInOrder) {
    utils_.AnswerInitSDK(false);
    // The later setting replaces the earlier one, so the single call below yields just the two
    // success messages.
    utils_.AnswerInitSDK(true);
    CallOnSingleton("InitSDK", "", false);
    auto posted = Engine::MessageQueue::Instance().TakeAll();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].objectName, "ThirdPartyWrapper");
    EXPECT_EQ(posted[0].methodName, "InitSDKResult");
    EXPECT_EQ(posted[0].text, "0100011");
    EXPECT_EQ(posted[1].objectName, "CI");
    EXPECT_EQ(posted[1].methodName, "InitSDKSuccess");
}

}  // namespace
