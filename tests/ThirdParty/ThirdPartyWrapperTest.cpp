/*
 * Checks the static entry points of ThirdPartyWrapper against a stubbed Java class, then the
 * certificate policy, URL opening and link clicks that go with them. The fixture's harness
 * supplies the Java stub, the log and the list of opened URLs, and the tests judge a call by what
 * those have recorded. Instance and CreateNew build the engine object and call InitUtils once for
 * it, while CallJava and CallJavaWithReturn fetch the Java singleton anew on every call. A failing
 * Java call must not throw: it leaves one error line starting with "CallJava " and gives back the
 * default of the result type.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/ServerCertificatePolicy.h"
#include "Platform/UIKit/Font.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UILabel.h"
#include "ThirdParty/UIKitExtensions/OpenURLOnClick.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace ThirdParty {
namespace {

using Engine::LogType;
using Engine::ServerCertificateCheck;
using Engine::ServerCertificatePolicy;
using Engine::SslPolicyErrors;

class ThirdPartyWrapperTest : public TestSupport::ServicesHarness {
protected:
    std::vector<Engine::GameObject*> WrapperObjects() const { return ObjectsNamed("ThirdPartyWrapper"); }
    size_t InitUtilsCalls() const { return utilInterface->CallCount("InitUtils"); }
    // Keeps the error lines that begin with "CallJava ". Searching backwards from position 0 can
    // match only at the very start, so a line that merely contains the words later on is left out.
    std::vector<std::string> CallJavaLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(LogType::Error)) {
            if (line.rfind("CallJava ", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(ThirdPartyWrapperTest, TheFirstInstanceCreatesOnePersistentObjectAndCallsInitUtilsOnce) {
    ThirdPartyWrapper* first = ThirdPartyWrapper::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ThirdPartyWrapper::Instance(), first);
    // Counting by name after two Instance calls shows that the second call found the existing
    // object and did not build another.
    ASSERT_EQ(WrapperObjects().size(), 1u);
    EXPECT_EQ(first->gameObject()->name(), "ThirdPartyWrapper");
    EXPECT_TRUE(first->gameObject()->persistent());
    EXPECT_EQ(InitUtilsCalls(), 1u);
    const auto calls = utilInterface->CallsTo("InitUtils");
    EXPECT_TRUE(calls[0].args.empty());
    // The call must have gone to the object that getInstance hands out, not to some other instance
    // of the class.
    EXPECT_EQ(calls[0].instanceId, utilInterface->Instance()->Id());
    // Every Java handle taken while creating the wrapper must be released again by the time
    // Instance returns.
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

// -1 stands for an SDK level not yet reported, so it can be told apart from a real value. The
// notch facts start at false and 0.
TEST_F(ThirdPartyWrapperTest, AFreshWrapperReportsNoFactsYet) {
    ThirdPartyWrapper* wrapper = ThirdPartyWrapper::Instance();
    EXPECT_EQ(wrapper->SDK_INT(), -1);
    EXPECT_FALSE(wrapper->NotchFit());
    EXPECT_EQ(wrapper->NotchFitWidth(), 0);
    EXPECT_EQ(wrapper->NotchFitHeight(), 0);
}

TEST_F(ThirdPartyWrapperTest, CleanUpLetsTheNextInstanceStartAfresh) {
    // A weak reference is needed here because CleanUp destroys the wrapper. A raw pointer would
    // dangle, and comparing addresses would prove nothing, since the second wrapper may land on
    // the same address.
    Engine::WeakRef<ThirdPartyWrapper> first = ThirdPartyWrapper::Instance();
    ThirdPartyWrapper::CleanUp();
    EXPECT_FALSE(first);
    EXPECT_TRUE(WrapperObjects().empty());
    ThirdPartyWrapper* second = ThirdPartyWrapper::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(WrapperObjects().size(), 1u);
    // One InitUtils call for each wrapper built, so a restart after CleanUp makes the count 2.
    EXPECT_EQ(InitUtilsCalls(), 2u);
    EXPECT_EQ(second->SDK_INT(), -1);
    ThirdPartyWrapper::CleanUp();
    ThirdPartyWrapper::CleanUp();  // nothing left to clean
    EXPECT_TRUE(WrapperObjects().empty());
}

// The object goes away here without CleanUp, so nothing tells the wrapper to forget it. Instance
// has to notice that the object is gone and build a second one, which gives the second InitUtils
// call.
TEST_F(ThirdPartyWrapperTest, AnObjectTheEngineDestroyedCountsAsAbsent) {
    Engine::Object::Destroy(ThirdPartyWrapper::Instance()->gameObject());
    EXPECT_NE(ThirdPartyWrapper::Instance(), nullptr);
    EXPECT_EQ(WrapperObjects().size(), 1u);
    EXPECT_EQ(InitUtilsCalls(), 2u);
}

// CreateNew builds an object even when one is alive, unlike Instance, so it must remove the old
// one first. Afterwards Instance and a search by name must both lead to the newer object.
TEST_F(ThirdPartyWrapperTest, CreateNewReplacesTheEarlierObject) {
    Engine::WeakRef<ThirdPartyWrapper> first = ThirdPartyWrapper::CreateNew();
    ThirdPartyWrapper* second = ThirdPartyWrapper::CreateNew();
    EXPECT_FALSE(first) << "two live objects of one name would split the Java replies";
    ASSERT_EQ(WrapperObjects().size(), 1u);
    EXPECT_EQ(WrapperObjects()[0], second->gameObject());
    EXPECT_EQ(ThirdPartyWrapper::Instance(), second);
    EXPECT_EQ(Engine::GameObject::Find("ThirdPartyWrapper"), second->gameObject());
    EXPECT_EQ(InitUtilsCalls(), 2u);
}

TEST_F(ThirdPartyWrapperTest, TheWrapperSurvivesSceneLoads) {
    Engine::SceneManager::RegisterScene("Next", [] { Engine::GameObject::Create("SceneObject"); });
    Engine::WeakRef<ThirdPartyWrapper> wrapper = ThirdPartyWrapper::Instance();
    // The scene is loaded twice so that the wrapper also outlives the unloading of a scene that
    // was itself loaded while the wrapper existed.
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Next"));
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Next"));
    EXPECT_TRUE(wrapper);
    EXPECT_EQ(ThirdPartyWrapper::Instance(), wrapper.get());
    EXPECT_EQ(InitUtilsCalls(), 1u);
}

TEST_F(ThirdPartyWrapperTest, CallsReachTheSingletonWithTheirArguments) {
    ThirdPartyWrapper::CallJava("JumpToAppStore", "market://details?id=x", "");
    utilInterface->SetPlatform(700);
    EXPECT_EQ(ThirdPartyWrapper::CallJavaWithReturn<int32_t>("GetPlatform"), 700);
    utilInterface->SetFile("android/clr/eg1.bin", {1, 2, 3});
    EXPECT_EQ(ThirdPartyWrapper::CallJavaWithReturn<std::optional<Java::ByteArray>>("LoadFile",
                                                                                    "android/clr/eg1.bin"),
              (Java::ByteArray{1, 2, 3}));
    // A null result from Java is an ordinary answer, not a failure: it becomes an empty optional
    // and, as the last check of this test shows, writes no error line.
    EXPECT_EQ(ThirdPartyWrapper::CallJavaWithReturn<std::optional<Java::ByteArray>>("LoadFile", "missing"),
              std::nullopt);
    // Arguments that are already boxed in a vector must arrive as the argument list itself, not as
    // one argument that holds a list.
    const std::vector<Java::JavaValue> boxed{Java::ToJavaValue(""), Java::ToJavaValue(false)};
    ThirdPartyWrapper::CallJava("InitSDK", boxed);

    const auto jump = utilInterface->CallsTo("JumpToAppStore");
    ASSERT_EQ(jump.size(), 1u);
    EXPECT_EQ(jump[0].args, (std::vector<Java::JavaValue>{Java::ToJavaValue("market://details?id=x"),
                                                          Java::ToJavaValue("")}));
    EXPECT_EQ(utilInterface->CallsTo("InitSDK")[0].args, boxed);
    // One for JumpToAppStore, one for GetPlatform, two for LoadFile and one for InitSDK make 5. A
    // cached singleton would give fewer, and creating a wrapper on the way would add one for its
    // InitUtils.
    EXPECT_EQ(utilInterface->Class().CallCount("getInstance"), 5u) << "no handle is cached between calls";
    EXPECT_EQ(java->LiveHandleCount(), 0u);
    EXPECT_TRUE(CallJavaLines().empty());
}

// One way for a Java call to fail. The arrange step prepares the stub, call makes the request, and
// expectedLine is the full log line. An empty expectedLine means the wording is left open and only
// some text after the prefix is required.
struct FailureCase {
    const char* name;
    std::function<void(Java::MossbrewSdkInterfaceStub&)> arrange;
    std::function<void()> call;
    std::string expectedLine;
};

class ThirdPartyWrapperFailureTest : public ThirdPartyWrapperTest {
protected:
    // Runs one failure and checks what all of them share: no exception, one log line, no handle
    // left open. Only the log is reset here, so what a case arranges on the stub stays in force
    // for the cases after it.
    void Check(const FailureCase& c) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // The stub is gone in the test for a missing class, and then there is nothing to arrange.
        if (utilInterface) c.arrange(*utilInterface);
        EXPECT_NO_THROW(c.call());
        const auto lines = CallJavaLines();
        ASSERT_EQ(lines.size(), 1u);
        if (c.expectedLine.empty()) {
            // The bridge words these itself; the line still names what went wrong.
            EXPECT_GT(lines[0].size(), std::string("CallJava ").size());
        } else {
            EXPECT_EQ(lines[0], c.expectedLine);
        }
        // Counts entries of every log type, so a failure that was also reported a second time in
        // another form would show up here.
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(java->LiveHandleCount(), 0u);
    }
};

TEST_F(ThirdPartyWrapperFailureTest, EveryJavaFailureGivesOneLineAndTheDefault) {
    const auto noArrange = [](Java::MossbrewSdkInterfaceStub&) {};
    // The starting values differ from the defaults expected at the end (0, an empty optional and
    // false). If a call never assigned its result, the old value would remain and the test would
    // fail.
    int32_t platform = -5;
    std::optional<std::string> text = "unset";
    bool flag = true;
    // The order matters, as all cases share one stub. InitSDK counts as a wrong call because it
    // gets no arguments, while the stub's method takes a string and a flag.
    const FailureCase cases[] = {
        {"method missing", noArrange, [] { ThirdPartyWrapper::CallJava("NoSuchMethod"); }, ""},
        {"wrong argument kinds", noArrange, [] { ThirdPartyWrapper::CallJava("InitSDK"); }, ""},
        {"method throws",
         [](Java::MossbrewSdkInterfaceStub& stub) {
             stub.Method("GetPlatform").Throws("java.lang.IllegalStateException: not ready");
         },
         [&platform] { platform = ThirdPartyWrapper::CallJavaWithReturn<int32_t>("GetPlatform"); },
         "CallJava java.lang.IllegalStateException: not ready"},
        {"result of another kind", noArrange,
         [&text] { text = ThirdPartyWrapper::CallJavaWithReturn<std::optional<std::string>>("GetPlatform"); },
         ""},
        {"void asked for a value", noArrange,
         [&flag] { flag = ThirdPartyWrapper::CallJavaWithReturn<bool>("InitUtils"); }, ""},
        {"no singleton", [](Java::MossbrewSdkInterfaceStub& stub) { stub.SetInstanceAvailable(false); },
         [] { ThirdPartyWrapper::CallJava("InitUtils"); },
         "CallJava com.ferncrest.mossbrew.utils.SDKInterface.getInstance returned null"},
        {"getInstance throws",
         [](Java::MossbrewSdkInterfaceStub& stub) {
             // The case before this one took the singleton away. It has to be back so that the
             // error seen comes from getInstance throwing and not from a null result.
             stub.SetInstanceAvailable(true);
             stub.GetInstanceMethod().Throws("java.lang.RuntimeException: no context");
         },
         [] { ThirdPartyWrapper::CallJava("InitUtils"); }, "CallJava java.lang.RuntimeException: no context"},
    };
    for (const FailureCase& c : cases) Check(c);
    EXPECT_EQ(platform, 0);
    EXPECT_EQ(text, std::nullopt);
    EXPECT_FALSE(flag);
}

TEST_F(ThirdPartyWrapperFailureTest, AMissingClassGivesOneLineAndTheDefault) {
    // Dropping the stub removes the class, so the lookup by name fails before any method or
    // singleton is reached.
    utilInterface.reset();
    Check({"class missing", [](Java::MossbrewSdkInterfaceStub&) {},
           [] { ThirdPartyWrapper::CallJava("InitUtils"); },
           "CallJava java.lang.ClassNotFoundException: com.ferncrest.mossbrew.utils.SDKInterface"});
    // Check looks at a call without a result, so the default for a missing class is tested
    // separately here.
    EXPECT_EQ(ThirdPartyWrapper::CallJavaWithReturn<int32_t>("GetPlatform"), 0);
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

// A throw from InitUtils may cost one log line but not the wrapper. The certificate callback must
// be in place as well, or later connections would run without it.
TEST_F(ThirdPartyWrapperTest, AFailedInitUtilsStillCreatesTheWrapper) {
    utilInterface->Method("InitUtils").Throws("java.lang.NullPointerException");
    ThirdPartyWrapper* wrapper = ThirdPartyWrapper::Instance();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(CallJavaLines(), (std::vector<std::string>{"CallJava java.lang.NullPointerException"}));
    EXPECT_TRUE(ServerCertificatePolicy::HasValidationCallback());
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

TEST_F(ThirdPartyWrapperTest, CertificatesWithAnyPolicyErrorAreRefused) {
    // No callback exists before the first Instance call, which shows that creating the wrapper is
    // what installs it.
    EXPECT_FALSE(ServerCertificatePolicy::HasValidationCallback());
    ThirdPartyWrapper* wrapper = ThirdPartyWrapper::Instance();
    EXPECT_TRUE(ServerCertificatePolicy::HasValidationCallback());
    // Only the value None is accepted. The combined case matters because it equals neither of its
    // two flags, so a check that compared against single errors would let it through.
    const std::pair<SslPolicyErrors, bool> cases[] = {
        {SslPolicyErrors::None, true},
        {SslPolicyErrors::RemoteCertificateChainErrors, false},
        {SslPolicyErrors::RemoteCertificateNameMismatch, false},
        {SslPolicyErrors::RemoteCertificateNotAvailable, false},
        {SslPolicyErrors::RemoteCertificateChainErrors | SslPolicyErrors::RemoteCertificateNameMismatch,
         false},
    };
    for (const auto& [errors, accepted] : cases) {
        const ServerCertificateCheck check{"cfg.example.com", errors};
        // Asks the wrapper directly and then through the policy, so both the decision and its
        // registration are covered.
        EXPECT_EQ(wrapper->MyRemoteCertificateValidationCallback(check), accepted);
        EXPECT_EQ(ServerCertificatePolicy::Accepts(check), accepted);
    }
}

TEST_F(ThirdPartyWrapperTest, NoCallbackCanAcceptWhatThePlatformRefused) {
    // A callback may narrow what is accepted but never widen it: even one that says yes to
    // everything cannot clear a chain error.
    ServerCertificatePolicy::SetValidationCallback([](const ServerCertificateCheck&) { return true; });
    EXPECT_FALSE(
        ServerCertificatePolicy::Accepts({"expired.example", SslPolicyErrors::RemoteCertificateChainErrors}));
    ServerCertificatePolicy::SetValidationCallback(
        [](const ServerCertificateCheck&) -> bool { throw std::runtime_error("x"); });
    // The certificate has no error here, so the refusal can come only from the callback's
    // exception, which counts as a no and does not reach the caller.
    EXPECT_FALSE(ServerCertificatePolicy::Accepts({"ok.example", SslPolicyErrors::None}));
}

TEST_F(ThirdPartyWrapperTest, OpenURLHandsTheUrlOverUnchanged) {
    // Quotes, spaces, shell characters and a leading dash would be changed or split if the URL
    // passed through a command line on its way. The empty URL is handed over too, not dropped.
    const std::string urls[] = {
        "https://store.example/app?id=1&ref=\"launcher\"",
        "https://example.com/a b; rm -rf ~ $(id) `id`",
        "-not-an-option",
        "",
    };
    for (const std::string& url : urls) ThirdPartyWrapper::OpenURL(url);
    EXPECT_EQ(*openedUrls, std::vector<std::string>(std::begin(urls), std::end(urls)));
}

TEST_F(ThirdPartyWrapperTest, ApplicationQuitAsksTheEngineToQuit) {
    EXPECT_FALSE(Engine::Application::IsQuitRequested());
    ThirdPartyWrapper::ApplicationQuit();
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

// With a font size of 20 and an advance of 0.5 each character is 10 wide. "see " therefore covers
// x 0 to 40 and "help" 40 to 80, so a hit at 15 misses the link and one at 45 lands on it. The top
// left pivot puts the text below the origin, and y -10 is the middle of the line.
TEST_F(ThirdPartyWrapperTest, ALinkClickOpensTheLinkUnderTheLastHitPointOnly) {
    auto* label = Engine::GameObject::Create("Notice")->AddComponent<UILabel>();
    label->SetTrueTypeFont(std::make_shared<Font>("Body", 0.5));
    label->SetFontSize(20);
    label->SetOverflowMethod(UILabel::Overflow::ResizeFreely);
    label->SetDimensions(200, 20);
    label->SetRawPivot(UIWidget::Pivot::TopLeft);
    label->SetText("see [url=https://notice.example/1]help[/url]");
    auto* opener = label->gameObject()->AddComponent<OpenURLOnClick>();
    auto* plain = Engine::GameObject::Create("Plain")->AddComponent<OpenURLOnClick>();

    const std::pair<Engine::Vector3, bool> cases[] = {{{15, -10, 0}, false}, {{45, -10, 0}, true}};
    for (const auto& [hit, opens] : cases) {
        openedUrls->clear();
        // OnClick takes no position. It reads the last hit point from UICamera, so this has to be
        // set before the click.
        UICamera::lastWorldPosition() = hit;
        opener->OnClick();
        EXPECT_EQ(*openedUrls, opens ? std::vector<std::string>{"https://notice.example/1"}
                                     : std::vector<std::string>{});
    }
    // The hit point is still the one that opened the link a moment ago, so the missing label is
    // the reason that nothing opens now.
    openedUrls->clear();
    plain->OnClick();  // No label on the object: nothing happens.
    EXPECT_TRUE(openedUrls->empty());
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace ThirdParty
