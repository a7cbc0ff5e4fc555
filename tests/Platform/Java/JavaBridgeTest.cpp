/*
 * Exercises the C++ wrappers for Java classes and objects against an in-process backend, so no
 * Java machine is needed. A call goes from a wrapper through the bridge to the backend, which
 * finds the registered class, records the call and gives the scripted answer or failure. The tests
 * look at both ends: what the caller gets back and what the class recorded. Handles are counted
 * throughout, because each live wrapper holds one and must give it back, also when a call throws.
 * The last part replaces the scripted class with one written directly against the interface.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Java/AndroidJavaClass.h"
#include "Platform/Java/InProcessJavaBackend.h"
#include "Platform/Java/JavaBridge.h"
#include "tests/support/EngineTestBase.h"
#include "tests/support/Java/ScriptedJavaClass.h"
#include "tests/support/LogCapture.h"

namespace {

using Java::AndroidJavaClass;
using Java::AndroidJavaObject;
using Java::ByteArray;
using Java::JavaCall;
using Java::JavaException;
using Java::JavaType;
using Java::JavaValue;
using Java::ScriptedResult;
using Java::ToJavaValue;

// The argument kinds are a closed set: a type the Java side has no matching kind for must not
// compile into a call.
static_assert(Java::JavaArgument<const char (&)[4]>);
static_assert(Java::JavaArgument<std::string_view>);
// On platforms where int64_t is long, long long is a separate type and has to be accepted in its
// own right.
static_assert(Java::JavaArgument<long long>);
static_assert(!Java::JavaArgument<double>);
static_assert(!Java::JavaArgument<uint32_t>);
static_assert(!Java::JavaArgument<char>);
// A bare null has no kind. A null string or byte array is passed as an empty optional, which still
// tells its type.
static_assert(!Java::JavaArgument<std::nullptr_t>);

constexpr const char* kEcho = "com.example.Echo";

class JavaBridgeTest : public TestSupport::EngineTestBase {
protected:
    // The backend must be installed and the class registered before a test creates a wrapper for
    // kEcho, because the wrapper looks its class up when it is constructed.
    void SetUp() override {
        backend_ = Java::InProcessJavaBackend::Install();
        echo_ = Java::ScriptedJavaClass::Create(kEcho);
        backend_->RegisterClass(echo_);
        // One static method per value kind that answers its first argument.
        for (JavaType kind : {JavaType::String, JavaType::Int, JavaType::Long, JavaType::Float,
                              JavaType::Boolean, JavaType::ByteArray}) {
            // No parameter list is declared, so the method takes arguments of any kind. The
            // handler needs at least one, since at(0) throws on an empty list.
            echo_->DefineStaticMethod("echo_" + std::string(Java::JavaTypeName(kind)), kind)
                .HandledBy([](const JavaCall& call) -> ScriptedResult { return call.args.at(0); });
        }
        echo_->DefineStaticMethod("record", JavaType::Void);
        singleton_ = echo_->NewObject();
        // Each call answers with this same object, so a recorded instance id can be compared with
        // it.
        echo_->DefineStaticMethod("getInstance", JavaType::Object, Java::NoParameters()).Returns(singleton_);
        echo_->DefineMethod("GetCode", JavaType::Int, Java::NoParameters()).Returns(int32_t{7});
    }

    // Checks both directions of one value: the answer must equal the expected value, and the
    // argument must have arrived with the expected Java kind. The second check matters because a
    // value could come back equal after travelling as another kind.
    template <typename R, typename Arg>
    void ExpectEcho(Arg&& arg, const R& expected, JavaType kind) {
        SCOPED_TRACE(Java::JavaTypeName(kind));
        std::string method = "echo_" + std::string(Java::JavaTypeName(kind));
        AndroidJavaClass echo(kEcho);
        EXPECT_EQ(echo.CallStatic<R>(method, std::forward<Arg>(arg)), expected);
        std::vector<JavaCall> calls = echo_->CallsTo(method);
        // Stops before back() is called on an empty vector, which would be undefined. It leaves
        // only this helper; the calling test goes on.
        ASSERT_FALSE(calls.empty());
        // The record grows over the whole test, so the latest call is the last entry.
        EXPECT_EQ(Java::TypeOf(calls.back().args.at(0)), kind);
    }

    std::shared_ptr<Java::InProcessJavaBackend> backend_;
    std::shared_ptr<Java::ScriptedJavaClass> echo_;
    std::shared_ptr<Java::ScriptedJavaObject> singleton_;
};

TEST_F(JavaBridgeTest, EachArgumentAndResultKindRoundTrips) {
    using Text = std::optional<std::string>;
    using Bytes = std::optional<ByteArray>;
    ExpectEcho<Text>("caf\xC3\xA9 \xE2\x9C\x93", Text("caf\xC3\xA9 \xE2\x9C\x93"), JavaType::String);
    // The explicit length keeps the zero byte in the middle. Built from the bare literal, the
    // string would end after the a.
    ExpectEcho<Text>(std::string("a\0b", 3), Text(std::string("a\0b", 3)), JavaType::String);
    ExpectEcho<Text>("", Text(""), JavaType::String);
    // Null and empty text stay distinct on the way there and back.
    ExpectEcho<Text>(Text(), Text(), JavaType::String);
    ExpectEcho<int32_t>(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                        JavaType::Int);
    ExpectEcho<int32_t>(-1, -1, JavaType::Int);
    ExpectEcho<int64_t>(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
                        JavaType::Long);
    ExpectEcho<int64_t>(-5LL, int64_t{-5}, JavaType::Long);
    ExpectEcho<float>(1.5f, 1.5f, JavaType::Float);
    ExpectEcho<float>(-1e-30f, -1e-30f, JavaType::Float);
    ExpectEcho<bool>(true, true, JavaType::Boolean);
    ExpectEcho<bool>(false, false, JavaType::Boolean);
    ExpectEcho<Bytes>(ByteArray{0, 255, 10}, Bytes(ByteArray{0, 255, 10}), JavaType::ByteArray);
    ExpectEcho<Bytes>(ByteArray{}, Bytes(ByteArray{}), JavaType::ByteArray);
    ExpectEcho<Bytes>(Bytes(), Bytes(), JavaType::ByteArray);
    // Each echo made and dropped its own class wrapper, so nothing may be left.
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);
}

TEST_F(JavaBridgeTest, ArgumentsArriveInOrderFromVariadicAndRunTimeLists) {
    AndroidJavaClass echo(kEcho);
    echo.CallStatic("record", "", false, int32_t{3}, int64_t{4}, 2.5f, ByteArray{1});
    // Arguments gathered at run time are passed as one vector but must arrive as separate
    // arguments, just like a variadic call.
    std::vector<JavaValue> boxed{ToJavaValue("InitSDK"), ToJavaValue(true)};
    echo.CallStatic("record", boxed);
    echo.CallStatic("record");

    std::vector<JavaCall> calls = echo_->CallsTo("record");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<JavaValue>{ToJavaValue(""), ToJavaValue(false),
                                                     ToJavaValue(int32_t{3}), ToJavaValue(int64_t{4}),
                                                     ToJavaValue(2.5f), ToJavaValue(ByteArray{1})}));
    EXPECT_EQ(Java::JavaSignature(calls[0].args, JavaType::Void), "(Ljava/lang/String;ZIJF[B)V");
    EXPECT_EQ(calls[1].args, boxed);
    EXPECT_TRUE(calls[2].args.empty());
    EXPECT_TRUE(calls[0].isStatic);
}

TEST_F(JavaBridgeTest, ObjectResultIsAnOwnedHandleWhoseCallsAreRecordedOnTheInstance) {
    {
        AndroidJavaClass echo(kEcho);
        AndroidJavaObject instance = echo.CallStatic<AndroidJavaObject>("getInstance");
        ASSERT_FALSE(instance.IsNull());
        // One handle for the class and one for the object.
        EXPECT_EQ(backend_->LiveHandleCount(), 2u);
        EXPECT_EQ(instance.Call<int32_t>("GetCode"), 7);

        // Moving hands the handle over without taking a new one, so the count stays at 2 and the
        // source becomes null.
        AndroidJavaObject moved = std::move(instance);
        EXPECT_TRUE(instance.IsNull());
        EXPECT_EQ(backend_->LiveHandleCount(), 2u);
        // Gives the object's handle back before the scope ends; the class still holds its own.
        moved.Dispose();
        EXPECT_EQ(backend_->LiveHandleCount(), 1u);
    }
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);

    std::vector<JavaCall> calls = echo_->CallsTo("GetCode");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].isStatic);
    // The id ties the call to the object that getInstance returned, not just to its class.
    EXPECT_EQ(calls[0].instanceId, singleton_->Id());
}

TEST_F(JavaBridgeTest, NullObjectResultIsANullHandleThatNeedsNoRelease) {
    // Replaces the answer that SetUp scripted for this method.
    echo_->StaticMethod("getInstance").Returns(nullptr);
    AndroidJavaClass echo(kEcho);
    AndroidJavaObject instance = echo.CallStatic<AndroidJavaObject>("getInstance");
    EXPECT_TRUE(instance.IsNull());
    EXPECT_EQ(backend_->LiveHandleCount(), 1u);  // the class only
}

TEST_F(JavaBridgeTest, EveryFailureRaisesItsMessageAndReleasesEveryHandle) {
    // With a parameter list declared, other argument kinds count as a missing method, as in Java,
    // where the types are part of the signature.
    echo_->DefineStaticMethod("InitSDK", JavaType::Void, std::vector{JavaType::String, JavaType::Boolean});
    echo_->DefineStaticMethod("boom", JavaType::Void).Throws("java.lang.IllegalStateException: not ready");
    echo_->DefineStaticMethod("handlerThrowsJava", JavaType::Int)
        .HandledBy(
            [](const JavaCall&) -> ScriptedResult { throw JavaException("java.io.IOException: disk gone"); });
    // An exception that is not a JavaException must still reach the caller as one, carrying only
    // its own text.
    echo_->DefineStaticMethod("handlerThrowsOther", JavaType::Int)
        .HandledBy([](const JavaCall&) -> ScriptedResult { throw std::runtime_error("stand-in bug"); });
    echo_->DefineStaticMethod("nullInstance", JavaType::Object).Returns(nullptr);
    // The declared result and the scripted one disagree on purpose, so the mismatch shows up only
    // when the answer is converted.
    echo_->DefineStaticMethod("objectForInt", JavaType::Int).Returns(singleton_);
    echo_->SetStaticField("NAME", "echo");

    struct Case {
        const char* name;
        std::function<void()> action;
        std::string message;
    };
    // Failures on the Java side start with the name of a Java exception class. Those found by the
    // bridge, such as a null object or a result of the wrong kind, start with "Java method" or
    // "Java field". Every action creates its own wrappers, so whatever it held has to be released
    // while the exception unwinds.
    const std::vector<Case> cases = {
        {"no class", [] { AndroidJavaClass missing("com.example.Missing"); },
         "java.lang.ClassNotFoundException: com.example.Missing"},
        {"no static method", [] { AndroidJavaClass(kEcho).CallStatic("Nope", int32_t{1}); },
         "java.lang.NoSuchMethodError: no static method \"Nope(I)V\" in class \"com.example.Echo\""},
        {"no instance method",
         [] { AndroidJavaClass(kEcho).CallStatic<AndroidJavaObject>("getInstance").Call<int32_t>("Nope"); },
         "java.lang.NoSuchMethodError: no method \"Nope()I\" in class \"com.example.Echo\""},
        {"arguments of other kinds than declared",
         [] { AndroidJavaClass(kEcho).CallStatic("InitSDK", "", int32_t{0}); },
         "java.lang.NoSuchMethodError: no static method \"InitSDK(Ljava/lang/String;I)V\" in class "
         "\"com.example.Echo\""},
        {"scripted Java exception", [] { AndroidJavaClass(kEcho).CallStatic("boom"); },
         "java.lang.IllegalStateException: not ready"},
        {"Java exception from a handler",
         [] { AndroidJavaClass(kEcho).CallStatic<int32_t>("handlerThrowsJava"); },
         "java.io.IOException: disk gone"},
        {"other exception from a handler",
         [] { AndroidJavaClass(kEcho).CallStatic<int32_t>("handlerThrowsOther"); }, "stand-in bug"},
        {"null instance",
         [] { AndroidJavaClass(kEcho).CallStatic<AndroidJavaObject>("nullInstance").Call("InitUtils"); },
         "Java method InitUtils was called on a null object"},
        {"result of the wrong kind",
         [] { AndroidJavaClass(kEcho).CallStatic<std::optional<std::string>>("echo_int", 1); },
         "Java method com.example.Echo.echo_int gave int where String was expected"},
        {"void asked of a method with a result", [] { AndroidJavaClass(kEcho).CallStatic("echo_int", 1); },
         "Java method com.example.Echo.echo_int gave int where void was expected"},
        {"object where an int was expected",
         [] { AndroidJavaClass(kEcho).CallStatic<int32_t>("objectForInt"); },
         "Java method com.example.Echo.objectForInt gave Object where int was expected"},
        {"no static field", [] { AndroidJavaClass(kEcho).GetStatic<int32_t>("NOPE"); },
         "java.lang.NoSuchFieldError: no static field \"NOPE\" of type I in class \"com.example.Echo\""},
        {"field of the wrong kind", [] { AndroidJavaClass(kEcho).GetStatic<int32_t>("NAME"); },
         "Java field com.example.Echo.NAME gave String where int was expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            ADD_FAILURE() << "no JavaException";
        } catch (const JavaException& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // Checked after each case, so a leaked handle is reported under the case that caused it.
        EXPECT_EQ(backend_->LiveHandleCount(), 0u);
    }
}

TEST_F(JavaBridgeTest, QueuedOutcomesComeFirstThenTheStandingBehaviour) {
    // The calls answer 0, then throw, then give 700 for as long as nothing else is scripted.
    // Returns comes last in the chain but does not overtake the queued outcomes.
    echo_->DefineStaticMethod("GetPlatform", JavaType::Int)
        .Enqueue(int32_t{0})
        .EnqueueThrow("java.lang.RuntimeException: busy")
        .Returns(int32_t{700});
    AndroidJavaClass echo(kEcho);
    EXPECT_EQ(echo.CallStatic<int32_t>("GetPlatform"), 0);
    EXPECT_THROW(echo.CallStatic<int32_t>("GetPlatform"), JavaException);
    EXPECT_EQ(echo.CallStatic<int32_t>("GetPlatform"), 700);
    EXPECT_EQ(echo.CallStatic<int32_t>("GetPlatform"), 700);
    // A throwing call was still made, so it is recorded.
    EXPECT_EQ(echo_->CallCount("GetPlatform"), 4u);

    echo_->StaticMethod("GetPlatform").Reset();
    // With the script gone, the method falls back to the default for an int.
    EXPECT_EQ(echo.CallStatic<int32_t>("GetPlatform"), 0);
}

// Strings, byte arrays and objects default to null, not to empty values, and a boolean defaults to
// false.
TEST_F(JavaBridgeTest, UnscriptedMethodsAnswerTheDefaultOfTheirKind) {
    echo_->DefineStaticMethod("text", JavaType::String);
    echo_->DefineStaticMethod("bytes", JavaType::ByteArray);
    echo_->DefineStaticMethod("flag", JavaType::Boolean);
    echo_->DefineStaticMethod("object", JavaType::Object);
    AndroidJavaClass echo(kEcho);
    EXPECT_EQ(echo.CallStatic<std::optional<std::string>>("text"), std::nullopt);
    EXPECT_EQ(echo.CallStatic<std::optional<ByteArray>>("bytes"), std::nullopt);
    EXPECT_FALSE(echo.CallStatic<bool>("flag"));
    EXPECT_TRUE(echo.CallStatic<AndroidJavaObject>("object").IsNull());
}

TEST_F(JavaBridgeTest, StaticFieldsOfEachKindAreRead) {
    echo_->SetStaticField("TEXT", "Acme");
    // The typed optional keeps the field a String although its value is null.
    echo_->SetStaticField("NULL_TEXT", std::optional<std::string>());
    echo_->SetStaticField("LEVEL", int32_t{33});
    // Above the 32-bit range: cut down to an int, this value would become 0.
    echo_->SetStaticField("BIG", int64_t{1} << 40);
    echo_->SetStaticField("RATIO", 0.25f);
    echo_->SetStaticField("ON", true);
    echo_->SetStaticField("INSTANCE", singleton_);
    AndroidJavaClass echo(kEcho);
    EXPECT_EQ(echo.GetStatic<std::optional<std::string>>("TEXT"), "Acme");
    EXPECT_EQ(echo.GetStatic<std::optional<std::string>>("NULL_TEXT"), std::nullopt);
    EXPECT_EQ(echo.GetStatic<int32_t>("LEVEL"), 33);
    EXPECT_EQ(echo.GetStatic<int64_t>("BIG"), int64_t{1} << 40);
    EXPECT_EQ(echo.GetStatic<float>("RATIO"), 0.25f);
    EXPECT_TRUE(echo.GetStatic<bool>("ON"));
    // The object wrapper is a temporary that ends with this statement, which is why the next count
    // sees only the class.
    EXPECT_EQ(echo.GetStatic<AndroidJavaObject>("INSTANCE").Call<int32_t>("GetCode"), 7);
    EXPECT_EQ(backend_->LiveHandleCount(), 1u);
}

TEST_F(JavaBridgeTest, PostsOnCallLandInTheMessageQueueOnlyWhenTheCallDidNotThrow) {
    echo_->DefineStaticMethod("Login", JavaType::Void)
        .PostsOnCall("Bridge", "_LoginSucceed", "{\"a\":1}")
        .PostsOnCall("Bridge", "_Second", "");
    AndroidJavaClass echo(kEcho);
    echo.CallStatic("Login");
    // TakeAll empties the queue, so the size check at the end concerns the second call alone.
    std::deque<Engine::QueuedMessage> posted = Engine::MessageQueue::Instance().TakeAll();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].objectName, "Bridge");
    EXPECT_EQ(posted[0].methodName, "_LoginSucceed");
    EXPECT_EQ(posted[0].text, "{\"a\":1}");
    EXPECT_EQ(posted[1].methodName, "_Second");

    echo_->StaticMethod("Login").Throws("java.lang.SecurityException: denied");
    EXPECT_THROW(echo.CallStatic("Login"), JavaException);
    // A call that throws posts nothing, so code that waits for a callback message gets the
    // exception instead.
    EXPECT_EQ(Engine::MessageQueue::Instance().Size(), 0u);
}

TEST_F(JavaBridgeTest, CallsAreRecordedSafelyWhileAnotherThreadReadsAndScripts) {
    echo_->DefineStaticMethod("Tick", JavaType::Int);
    // One thread scripts and reads the record while the other makes calls. The answers are not
    // compared, because they depend on how the two interleave; only the number of recorded calls
    // is certain.
    std::thread scripter([this] {
        for (int32_t i = 0; i < 200; ++i) {
            echo_->StaticMethod("Tick").Returns(i);
            (void)echo_->CallCount("Tick");
        }
    });
    AndroidJavaClass echo(kEcho);
    for (int i = 0; i < 200; ++i) echo.CallStatic<int32_t>("Tick");
    // The join must come before the end of the test, since destroying a running std::thread
    // terminates the process.
    scripter.join();
    // Exactly 200, so no call was lost or recorded twice.
    EXPECT_EQ(echo_->CallCount("Tick"), 200u);
}

TEST_F(JavaBridgeTest, HandlesGoBackToTheBackendThatIssuedThemAfterAReset) {
    // Held in an optional so that the test can choose the moment when the wrapper is destroyed.
    std::optional<AndroidJavaClass> echo(std::in_place, kEcho);
    // Replaces the active Java side. The fixture still owns the old backend, so its handle count
    // can be read afterwards.
    Java::JavaBridge::ResetForTests();
    EXPECT_EQ(backend_->LiveHandleCount(), 1u);
    // The class still works through the backend that issued it.
    EXPECT_EQ(echo->CallStatic<int32_t>("echo_int", 5), 5);
    echo.reset();
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);

    // The fresh default Java side knows no class at all.
    EXPECT_THROW(AndroidJavaClass("android.os.Build"), JavaException);
}

TEST_F(JavaBridgeTest, ReleasingAHandleThatIsNotLiveIsLoggedAndIgnored) {
    // Must exist before the release, or the message would be logged without being captured.
    TestSupport::LogCapture log;
    backend_->Release(Java::JavaHandle{987654});
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Java handle 987654 was released but is not live"));
    // The count stays at 0; an unknown handle must not push it below.
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);
}

TEST_F(JavaBridgeTest, ADisposedClassRaisesInsteadOfCallingThroughAStaleHandle) {
    AndroidJavaClass echo(kEcho);
    echo.Dispose();
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);
    try {
        echo.CallStatic<int32_t>("echo_int", 1);
        ADD_FAILURE() << "no JavaException";
    } catch (const JavaException& error) {
        // The wrapper still knows its class name after the handle is gone, so the message can say
        // which class was used too late.
        EXPECT_STREQ(error.what(),
                     "Java member echo_int was used on a released class handle (com.example.Echo)");
    }
}

// A device-like class written straight against the in-process interface, as the desktop host
// writes its own: one static field, a static factory and an instance method.
class DeviceClass final : public Java::InProcessJavaClass, public std::enable_shared_from_this<DeviceClass> {
public:
    static constexpr const char* kName = "com.example.Device";

    class Device final : public Java::InProcessJavaObject {
    public:
        // Holds its class weakly, so an instance does not keep the class alive. JavaClass gives
        // null once the class is gone.
        explicit Device(std::weak_ptr<DeviceClass> owner) : owner_(std::move(owner)) {}
        const std::string& ClassName() const override { return name_; }
        std::shared_ptr<Java::InProcessJavaClass> JavaClass() const override { return owner_.lock(); }

    private:
        std::weak_ptr<DeviceClass> owner_;
        // A stored string, because ClassName returns a reference; one built from the constant on
        // each call would be gone before the caller could read it.
        std::string name_ = kName;
    };

    const std::string& Name() const override { return name_; }
    // A null instance marks a static call. The method is chosen by that and by its name alone;
    // arguments and requested result kind are ignored.
    Java::InProcessJavaAnswer Invoke(const Java::InProcessJavaObject* instance, const std::string& method,
                                     std::span<const JavaValue>, JavaType) override {
        // weak_from_this works only while a shared_ptr owns the class, so the class has to be
        // created with make_shared or the like.
        if (instance == nullptr && method == "current") {
            return std::shared_ptr<Java::InProcessJavaObject>(std::make_shared<Device>(weak_from_this()));
        }
        // A null pointer of the object type is a valid answer, a Java null, and not a failure.
        if (instance == nullptr && method == "none") return std::shared_ptr<Java::InProcessJavaObject>();
        if (instance != nullptr && method == "model") return ToJavaValue("Desk");
        throw JavaException("java.lang.NoSuchMethodError: " + method);
    }
    Java::InProcessJavaAnswer ReadStaticField(const std::string& field, JavaType) const override {
        if (field == "SDK_INT") return ToJavaValue(int32_t{33});
        // Unknown members throw in the Java style, so callers see the same kind of error as with a
        // scripted class.
        throw JavaException("java.lang.NoSuchFieldError: " + field);
    }

private:
    std::string name_ = kName;
};

TEST_F(JavaBridgeTest, AClassWrittenAgainstTheInterfaceServesFieldsCallsAndInstances) {
    auto device = std::make_shared<DeviceClass>();
    backend_->RegisterClass(device);
    {
        AndroidJavaClass type(DeviceClass::kName);
        EXPECT_EQ(type.GetStatic<int32_t>("SDK_INT"), 33);
        AndroidJavaObject current = type.CallStatic<AndroidJavaObject>("current");
        EXPECT_EQ(current.Call<std::optional<std::string>>("model"), "Desk");
        // The type and the current object hold one handle each.
        EXPECT_EQ(backend_->LiveHandleCount(), 2u);
        // A null result takes no handle.
        EXPECT_TRUE(type.CallStatic<AndroidJavaObject>("none").IsNull());
        try {
            current.Call<int32_t>("battery");
            ADD_FAILURE() << "no JavaException";
        } catch (const JavaException& error) {
            EXPECT_STREQ(error.what(), "java.lang.NoSuchMethodError: battery");
        }
    }
    EXPECT_EQ(backend_->LiveHandleCount(), 0u);
    // Registration does not depend on handles: the class can still be found after every wrapper
    // has gone, until it is unregistered.
    EXPECT_EQ(backend_->FindRegisteredClass(DeviceClass::kName), device);
    backend_->UnregisterClass(device);
    EXPECT_EQ(backend_->FindRegisteredClass(DeviceClass::kName), nullptr);
}

}  // namespace
