// Replies from the Java side are outside input: texts nested far too deep, numbers out of range
// and texts built to smuggle a token into the log must each end on the reply's ordinary failure
// road, with nothing secret logged and nothing raised past a handler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/CrashReport/CrashReportClient.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Core/SentryManager.h"
#include "Velkin/Runtime/Model/Error/ErrorCode.h"
#include "Velkin/Runtime/Native/Native.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "tests/Velkin/Runtime/VelkinTestBase.h"

namespace {

using namespace Velkin;
using Platform::NativeAndroid;

// {"a":[[[...]]],"b":0} with `depth` arrays: deep enough to overflow the stack of any recursive
// copy or walk.
std::string Deep(size_t depth) {
    return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":0}";
}

constexpr size_t kHostileDepth = 300000;

class HostileReplyTest : public VelkinTest::VelkinTestBase {
protected:
    HostileReplyTest() { CreateBridge(); }

    // Sends a request of the kind, posts the reply, and gives what the callback received.
    template <class T, class Request>
    std::vector<Result<T>> Exchange(Request request, const std::string& method, bool succeed,
                                    const std::string& text) {
        auto results = std::make_shared<std::vector<Result<T>>>();
        request([results](const Result<T>& result) { results->push_back(result); });
        if (succeed) {
            sdkWrapper->PostSucceed(method, text);
        } else {
            sdkWrapper->PostFailed(method, text);
        }
        Step();
        return *results;
    }
};

TEST_F(HostileReplyTest, ADeepReplyIsAnUnknownErrorThroughEitherRoad) {
    const std::string deep = Deep(kHostileDepth);
    for (bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "succeed" : "failed");
        log.Clear();
        auto purchase = Exchange<PurchaseResult>([](auto cb) { VelkinSDK::Purchase(PurchaseOptions(), cb); },
                                                 "Purchase", succeed, deep);
        ASSERT_EQ(purchase.size(), 1u);
        EXPECT_FALSE(purchase[0].IsSuccess());
        ASSERT_NE(purchase[0].Error(), nullptr);
        EXPECT_EQ(purchase[0].Error()->Code(), std::string(ErrorCode::UnknownError));

        auto setup =
            Exchange<SetupResult>([](auto cb) { Platform::Native::Setup(SetupOptions(), cb); }, "Setup",
                                  succeed, R"({"thinking_data_super_properties":)" + deep + "}");
        ASSERT_EQ(setup.size(), 1u);
        EXPECT_FALSE(setup[0].IsSuccess());
        EXPECT_EQ(log.Count(Engine::LogType::Exception), 0);
    }
    // Only the success road logs the text it could not read, once per reply, and names the cause.
    log.Clear();
    Exchange<QuitResult>([](auto cb) { VelkinSDK::Quit(cb); }, "Quit", true, deep);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "nested deeper than 512 levels"));
}

TEST_F(HostileReplyTest, SuperPropertiesAtTheDepthCapAreRead) {
    // 510 arrays in the map, the map and the reply's own object: 512 levels, the most accepted.
    const std::string properties = "{\"a\":" + std::string(510, '[') + "7" + std::string(510, ']') + "}";
    auto setup = Exchange<SetupResult>([](auto cb) { Platform::Native::Setup(SetupOptions(), cb); }, "Setup",
                                       true, R"({"thinking_data_super_properties":)" + properties + "}");
    ASSERT_EQ(setup.size(), 1u);
    ASSERT_TRUE(setup[0].IsSuccess());
    ASSERT_TRUE(setup[0].Data() && setup[0].Data()->thinkingDataSuperProperties);
    const ValueMap* inner = &(*setup[0].Data()->thinkingDataSuperProperties)["a"];
    for (int level = 0; level < 510; ++level) inner = &(*inner)[0];
    EXPECT_EQ(*inner, 7);
    EXPECT_TRUE(inner->is_number_integer() && !inner->is_number_unsigned());
}

struct QueryCase {
    const char* method;
    std::function<void()> query;
};

// The three direct reads of the bridge raise the reader's own error for every text they cannot
// read, with a message that does not quote the text.
TEST_F(HostileReplyTest, DirectReadsRaiseTheReadersErrorForHostileTexts) {
    const std::vector<QueryCase> queries = {
        {"GetParameters", [] { NativeAndroid::GetParameters(); }},
        {"GetAvailableShareTargets", [] { NativeAndroid::GetAvailableShareTargets(); }},
        {"GetLanguagePreference", [] { NativeAndroid::GetLanguagePreference(); }},
    };
    struct TextCase {
        std::string text;
        std::string message;
    };
    const std::vector<TextCase> texts = {
        {"1e999", "number out of range"},
        {"[1e999]", "number out of range"},
        {R"({"a":1e999})", "number out of range"},
        {Deep(kHostileDepth), "nested deeper than 512 levels"},
        {R"({"dsn":"https://secret-key@h/1"'; expected '})", "syntax error"},
    };
    for (const QueryCase& q : queries) {
        for (const TextCase& t : texts) {
            SCOPED_TRACE(std::string(q.method) + " " + t.text.substr(0, 40));
            if (std::string(q.method) == "GetParameters") {
                sdkWrapper->SetParametersText(t.text);
            } else {
                sdkWrapper->SetText(q.method, t.text);
            }
            try {
                q.query();
                ADD_FAILURE() << "no JsonReaderException";
            } catch (const Core::JsonReaderException& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find(t.message), std::string::npos) << message;
                EXPECT_EQ(message.find("secret-key"), std::string::npos) << message;
                EXPECT_EQ(message.find("999"), std::string::npos) << message;
            }
        }
    }
}

// Replies built so that a lexical mask or the parser's own message would let the value through.
// Every secret value holds "s3cr3t" (or, for a number, its digits "7301"), which must not reach
// any log line.
const std::vector<std::string>& HostileSecretTexts() {
    static const std::vector<std::string> texts = {
        R"("{\"loginInfo\":{\"identityToken\":\"s3cr3t-a\"}}")",
        R"({"loginInfo":{"identityToken":["s3cr3t-b"]}})",
        R"({"loginInfo":{"identityToken":{"v":"s3cr3t-c"}}} x)",
        R"({'token':'s3cr3t-d'})",
        R"({"x":"a"token":"s3cr3t-e"})",
        R"({"loginInfo":{"identityToken":7301e999}})",
        R"({"loginInfo":{"identityToken":"s3cr3t-f'; expected '"})"
        "'",
        R"({"loginInfo":{"t\u006fken":"s3cr3t-g")",
        R"({"loginInfo":{"t\\u006fken":"s3cr3t-h")",
        R"({"loginInfo":"{\"orderToken\":\"s3cr3t-i\"}"})",
        R"({"PUBLISHABLEKEY":"s3cr3t-j")",
        "{\"loginInfo\":{\"identityToken\":\"s3cr3t-k\"\n}" + std::string(600, '['),
    };
    return texts;
}

void ExpectNoSecretLogged(const TestSupport::LogCapture& log) {
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.message.find("s3cr3t"), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find("7301"), std::string::npos) << entry.message;
    }
}

TEST_F(HostileReplyTest, NoSecretOfAnUnreadableReplyReachesTheLog) {
    for (const std::string& text : HostileSecretTexts()) {
        SCOPED_TRACE(text);
        log.Clear();
        auto login = Exchange<LoginResult>([](auto cb) { VelkinSDK::Login(cb); }, "Login", true, text);
        ASSERT_EQ(login.size(), 1u);
        EXPECT_FALSE(login[0].IsSuccess());
        Exchange<LoginResult>([](auto cb) { VelkinSDK::Login(cb); }, "Login", false, text);
        Exchange<SetupResult>([](auto cb) { Platform::Native::Setup(SetupOptions(), cb); }, "Setup", true,
                              text);
        // Read as a login record of its own, so some of these texts are readable there.
        sdkWrapper->SetText("GetLoginInfo", text);
        VelkinSDK::GetLoginInfo();
        // The unreadable text is logged, up to where its first secret key name starts.
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "<SRC> "));
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "<CAUSE> $"));
        ExpectNoSecretLogged(log);
    }
}

TEST_F(HostileReplyTest, NoDsnOfAnUnreadableParameterAnswerReachesTheCrashReportLine) {
    const std::vector<std::string> texts = {
        R"({"sentry_android_dsn":"https://s3cr3t@h/1'; expected '"})"
        "'",
        R"({"sentry_android_dsn":"https://s3cr3t@h/1","sentry_unity_max_breadcrumbs":7301e999})",
        R"({"sentry_android_dsn":"https://s3cr3t@h/1", "a":)" + std::string(600, '['),
        R"({"sentry_android_dsn":"https://s3cr3t@h/1","s3cr3t
forged":[1]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        log.Clear();
        sdkWrapper->SetParametersText(text);
        Core::SentryManager manager(Velkin::Platform::Native::Facts());
        CrashReport::CrashReportClient::Instance().Init(&manager);
        EXPECT_TRUE(
            log.Contains(Engine::LogType::Error,
                         "[CrashReport] the options configuration failed, the client stays disabled: "));
        ExpectNoSecretLogged(log);
        for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find('\n'), std::string::npos);
    }
}

}  // namespace
