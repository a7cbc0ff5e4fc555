#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "EngineLauncher/ConfFetch.h"
#include "EngineLauncher/LauncherSettings.h"
#include "EngineLauncher/RemoteConf.h"
#include "EngineLauncher/ready.h"
#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "tests/EngineLauncher/ReadyConfPeer.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace {

using Engine::DateTime;
using Engine::LogType;
using Json = Analytics::AnalyticsClient::Properties;

// Event names for steps 2, 3 and 4: start, done and failed. They are compared as whole strings
// with what the launcher sends, so a change of one character on either side fails the tests.
constexpr char kStart[] = "下载资源文件开始";
constexpr char kDone[] = "下载资源文件完成";
constexpr char kFail[] = "下载资源文件失败";

// A configuration document of code 0 with these "cfg" members (a JSON object's inside).
std::string Doc(const std::string& cfgMembers) {
    // The members are pasted in unescaped and must already be valid JSON. An empty argument gives
    // "cfg":{}, which is a configuration with its keys missing, not a document without a
    // configuration.
    return R"({"code":0,"ip":"1.2.3.4","cfg":{)" + cfgMembers + "}}";
}

// Event properties are compared as whole objects, so a property the launcher adds beyond these two
// also fails a test.
Json FunnelStep(const char* id, const char* name) {
    return {{"client_event_id", id}, {"client_event_name", name}};
}

// With nullopt the fail code key is left out altogether, which differs from code 0. The code is
// sent as text: FailStep(0, ...) expects "0", not the number 0.
Json FailStep(std::optional<int> code, const std::string& message) {
    Json step = FunnelStep("4", kFail);
    if (code) step["client_event_fail_code"] = std::to_string(*code);
    step["client_event_fail_msg"] = message;
    return step;
}

// The fetch's host: a bare component, never woken.
class FetchHost final : public Engine::MonoBehaviour {};

// A configuration fetch built on its own bare host, recording what it hands its owner: the
// address, each configuration it keeps and each outcome. The document tests drive its document
// handler as the request would call it.
class StandaloneFetch {
public:
    StandaloneFetch() {
        auto* object = Engine::GameObject::Create("FetchHost");
        object->SetActive(false);
        object_ = object;
        auto* host = object->AddComponent<FetchHost>();
        fetch_ = std::make_unique<ConfFetch>(
            *host, ConfFetch::Owner{.hideTip = [] {},
                                    .showLoading = [](int) {},
                                    .hideLoading = [] {},
                                    .osDir = [] { return std::string("android"); },
                                    .appVersion = [] { return Engine::Application::version(); },
                                    .clientAddress = [this](const std::string& address) { ip = address; },
                                    .keep = [this](RemoteConf conf) { kept.push_back(std::move(conf)); },
                                    .done = [this] { ++done; },
                                    .failed = [this](int errCode) { failed.push_back(errCode); }});
    }
    ~StandaloneFetch() {
        fetch_.reset();
        // The harness's tear-down may have destroyed the scene's objects first.
        if (Engine::GameObject* object = object_.get()) Engine::Object::Destroy(object);
    }
    StandaloneFetch(const StandaloneFetch&) = delete;
    StandaloneFetch& operator=(const StandaloneFetch&) = delete;

    ConfFetch& fetch() { return *fetch_; }
    ConfFetch::State& state() { return fetch_->state(); }

    // The request's document handler on `body` (nullopt: an answer without a body).
    void OnData(int platform, std::optional<std::string_view> body, DateTime serverDate) {
        std::optional<std::vector<uint8_t>> bytes;
        if (body) bytes.emplace(body->begin(), body->end());
        fetch_->OnLoadConfData(platform, std::move(bytes), serverDate);
    }

    // The one configuration kept so far; a failure (and an empty record) without exactly one.
    const RemoteConf& Kept() const {
        static const RemoteConf none;
        if (kept.size() != 1) {
            ADD_FAILURE() << "kept " << kept.size() << " configurations, not one";
            return none;
        }
        return kept.back();
    }

    // The last address a reply named; the test sets what stood before.
    std::string ip;
    std::vector<RemoteConf> kept;
    int done = 0;
    std::vector<int> failed;

private:
    Engine::WeakRef<Engine::GameObject> object_;
    std::unique_ptr<ConfFetch> fetch_;
};

class ReadyConfTest : public TestSupport::ServicesHarness {
protected:
    ReadyConfTest() { Analytics::AnalyticsClient::Instance().ClearCalls(); }

    // A launcher on an inactive root, so that only the steps a test calls run.
    // Its tip window is there, so that the failure road shows its retry tip.
    static ready* NewLauncher(const std::string& name) {
        // The root is made inactive before the component is added. In the other order the launcher
        // would join an active object, and its own start could run steps the test did not ask for.
        auto* root = Engine::GameObject::Create(name);
        root->SetActive(false);
        auto* launcher = root->AddComponent<ready>();
        auto* tip = Engine::GameObject::Create("Tip", root);
        launcher->goTip = tip;
        launcher->lblTip = Engine::GameObject::Create("lblTip", tip)->AddComponent<UILabel>();
        auto* confirm = Engine::GameObject::Create("btnTipConfirm", tip);
        Engine::GameObject::Create("txt", confirm)->AddComponent<UILabel>();
        launcher->btnTipConfirm = confirm->AddComponent<UIButton>();
        return launcher;
    }

    // The configuration step's funnel events so far (steps 2 to 4), as their properties; the
    // stages after it send events of their own.
    static std::vector<Json> Funnel() {
        // Calls are kept in the order they were made, so a test can check that step 2 comes before
        // 3 or 4. An event without an id reads as "" and is passed over.
        std::vector<Json> steps;
        for (const auto& call : Analytics::AnalyticsClient::Instance().Calls()) {
            if (call.operation != "Track") continue;
            const Json& properties = call.arguments["properties"];
            const std::string id = properties.value("client_event_id", "");
            if (id == "2" || id == "3" || id == "4") steps.push_back(properties);
        }
        return steps;
    }

    std::vector<std::string> Errors() const { return Lines(LogType::Error); }

    // Sets the platform and channel the Java sides answer, then hands `text` for `platform` to a
    // new standalone fetch's document handler; the fetch is left as the handler left it.
    StandaloneFetch& Handle(int platform, const std::string& text,
                            std::optional<std::string> channel = std::nullopt) {
        utilInterface->SetPlatform(platform);
        sdkWrapper->SetDistro(std::move(channel));
        part = std::make_unique<StandaloneFetch>();
        part->state().loading = true;
        part->OnData(platform, text, DateTime::Now());
        return *part;
    }

    ready* launcher = NewLauncher("Launcher");
    ReadyConfPeer peer{*launcher};
    std::unique_ptr<StandaloneFetch> part;
};

// A code of 0 or below counts as a failed call and is not kept. The answers run 0, -3, 700; the
// fourth call and the two platform questions then use the kept 700, which leaves the count at 3.
TEST_F(ReadyConfTest, PlatformCodeIsAskedOnceWhenPositiveAndAgainAfterAFailedCall) {
    utilInterface->Method("GetPlatform").Enqueue(int32_t{0}).Enqueue(int32_t{-3}).Returns(int32_t{700});
    EXPECT_EQ(launcher->GetPlatform(), 0);
    EXPECT_EQ(launcher->GetPlatform(), -3);
    EXPECT_EQ(launcher->GetPlatform(), 700);
    EXPECT_EQ(launcher->GetPlatform(), 700);
    EXPECT_FALSE(launcher->IsNormalPlatform());
    EXPECT_FALSE(launcher->IsPassVersionCheck());
    EXPECT_EQ(utilInterface->CallCount("GetPlatform"), 3u);
}

TEST_F(ReadyConfTest, GeneralBuildAndPlatformQuestions) {
    struct Case {
        int platform;
        bool general;
    };
    for (const Case c :
         {Case{100, true}, Case{500, false}, Case{600, false}, Case{700, false}, Case{800, false}}) {
        // A new launcher for each case, because the previous one would go on answering with the
        // platform code it has kept.
        ready* fresh = NewLauncher("Other");
        utilInterface->SetPlatform(c.platform);
        EXPECT_EQ(fresh->IsNormalPlatform(), c.general) << c.platform;
        EXPECT_EQ(fresh->IsPassVersionCheck(), c.general) << c.platform;
        Engine::Object::Destroy(fresh->gameObject());
    }
}

TEST_F(ReadyConfTest, FullPlatformCodeTable) {
    struct Case {
        const char* name;
        int platform;
        std::optional<std::string> channel;
        std::string cfg;
        int before;
        int fullCode;
        int reported;  // GetFullPlatform
    };
    const std::vector<Case> cases = {
        {"general build", 100, "huawei", R"("channelID":"731")", 0, 0, 100},
        {"listed channel", 700, "huawei", R"("channelID":"731")", 0, 702, 702},
        {"first listed", 700, "android", "", 0, 701, 701},
        {"taptap", 700, "taptap", "", 0, 706, 706},
        {"last listed", 700, "nookly", "", 0, 714, 714},
        {"names match exactly", 700, "Huawei", "", 0, 700, 700},
        {"unlisted with channelID", 700, "store-x", R"("channelID":"731")", 0, 731, 731},
        {"unlisted without channelID", 700, "store-x", "", 0, 700, 700},
        {"unlisted with letters", 700, "store-x", R"("channelID":"7a1")", 0, 700, 700},
        {"empty channel keeps the code", 700, "", R"("channelID":"731")", 55, 55, 55},
        {"absent channel keeps the code", 700, std::nullopt, R"("channelID":"731")", 55, 55, 55},
        {"iOS", 800, "huawei", R"("channelID":"731")", 0, 0, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneFetch fresh;
        fresh.state().fullPlatformCode = c.before;
        utilInterface->SetPlatform(c.platform);
        sdkWrapper->SetDistro(c.channel);
        fresh.OnData(c.platform, Doc(c.cfg), DateTime::Now());
        EXPECT_EQ(fresh.state().fullPlatformCode, c.fullCode);
        EXPECT_EQ(fresh.fetch().GetFullPlatform(), c.reported);
        EXPECT_EQ(fresh.kept.size(), 1u);
        EXPECT_EQ(fresh.done, 1);
    }
}

TEST_F(ReadyConfTest, ConfigurationUrls) {
    const std::string version = Engine::Application::version();
    struct Case {
        int platform;
        std::optional<std::string> channel;
        std::string path;
    };
    const std::vector<Case> cases = {
        {100, "huawei", "/clientCfg/100"},
        {800, "huawei", "/clientCfg/800"},
        {0, "huawei", "/clientCfg/0"},
        {700, "huawei", "/clientCfg/700huawei"},
        {700, "promo_tencent", "/clientCfg/700promo_tencent"},
        {700, "a.b-c~d", "/clientCfg/700a.b-c~d"},
        {700, "", "/clientCfg/700"},
        {700, std::nullopt, "/clientCfg/700"},
        {700, "a b/c?d#e%", "/clientCfg/700a%20b%2Fc%3Fd%23e%25"},
        {700, "../x", "/clientCfg/700..%2Fx"},
        {700, "渠道", "/clientCfg/700%E6%B8%A0%E9%81%93"},
    };
    for (const Case& c : cases) {
        sdkWrapper->SetDistro(c.channel);
        peer.SetConfURLs(c.platform);
        EXPECT_EQ(launcher->strConfURL(), "https://conf.example.invalid" + c.path) << c.path;
        EXPECT_EQ(launcher->strUpdateURL(), "https://res.example.invalid/Res/android/" + version);
    }

    LauncherSettings settings;
    settings.confUrl = "https://cfg.test/clientCfg/{0}";
    settings.confChannelUrl = "https://cfg.test/c/{0}-{1}";
    settings.updateUrl = "https://cdn.test/Res";
    LauncherSettings::Install(settings);
    sdkWrapper->SetDistro("oppo");
    peer.SetConfURLs(700);
    EXPECT_EQ(launcher->strConfURL(), "https://cfg.test/c/700-oppo");
    peer.SetConfURLs(100);
    EXPECT_EQ(launcher->strConfURL(), "https://cfg.test/clientCfg/100");
    EXPECT_EQ(launcher->strUpdateURL(), "https://cdn.test/Res/android/" + version);
}

// For platform 100 LoadConf sends the start event, builds the URLs, sends the done event and drops
// the guard before it returns, so the results can be checked without stepping any frames.
TEST_F(ReadyConfTest, GeneralBuildFinishesAtOnceWithoutARequest) {
    utilInterface->SetPlatform(100);
    launcher->LoadConf();
    EXPECT_FALSE(peer.IsLoadingLoadConf());
    EXPECT_EQ(launcher->strConfURL(), "https://conf.example.invalid/clientCfg/100");
    EXPECT_EQ(Funnel(), (std::vector<Json>{FunnelStep("2", kStart), FunnelStep("3", kDone)}));
    // The default fields stand: nothing was read.
    EXPECT_FALSE(peer.IsMaintain());
    EXPECT_TRUE(peer.m_lstWhiteListIP().empty());
    EXPECT_TRUE(Errors().empty());
    // A new step may start at once.
    launcher->LoadConf();
    // Two events from each of the two runs. Had the guard stayed set, the second call would have
    // been ignored and the count would still be 2.
    EXPECT_EQ(Funnel().size(), 4u);
}

TEST_F(ReadyConfTest, AFailedPlatformCallIsAskedAgainInTheSameStep) {
    // The first answer, 0, goes into the URL and is not kept, so the step asks again before it
    // chooses its road and gets 100. The URL is not rebuilt after that.
    utilInterface->Method("GetPlatform").Enqueue(int32_t{0}).Returns(int32_t{100});
    launcher->LoadConf();
    // The URL was built for the failed answer, the second question found the general build.
    EXPECT_EQ(launcher->strConfURL(), "https://conf.example.invalid/clientCfg/0");
    EXPECT_EQ(utilInterface->CallCount("GetPlatform"), 2u);
    EXPECT_FALSE(peer.IsLoadingLoadConf());
    EXPECT_EQ(Funnel(), (std::vector<Json>{FunnelStep("2", kStart), FunnelStep("3", kDone)}));
}

// The guard is checked before anything else: no event is sent, the platform is not asked and the
// URL stays empty. It must also remain set, because it belongs to the step already running and not
// to the call that was turned away.
TEST_F(ReadyConfTest, AStepUnderWayIgnoresFurtherCalls) {
    utilInterface->SetPlatform(100);
    peer.IsLoadingLoadConf() = true;
    launcher->LoadConf();
    EXPECT_TRUE(peer.IsLoadingLoadConf());
    EXPECT_TRUE(Funnel().empty());
    EXPECT_EQ(utilInterface->CallCount("GetPlatform"), 0u);
    EXPECT_EQ(launcher->strConfURL(), "");
}

// The channel is asked for while the URL is being built, after the start event has gone out. The
// exception is logged and the step then ends on the request-failure road, which drops the guard.
// If the guard stayed set, the retry button could not start another step.
TEST_F(ReadyConfTest, AThrowingChannelQueryNeverLeavesTheGuardSet) {
    utilInterface->SetPlatform(700);
    sdkWrapper->Method("GetDistro").Throws("distro unavailable");
    launcher->LoadConf();
    EXPECT_FALSE(peer.IsLoadingLoadConf());
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("distro unavailable"), std::string::npos) << errors[0];
    // The two spaces surround a URL that is still empty, since the exception came before it was
    // stored.
    EXPECT_EQ(errors[1], "LoadConf Error URL  ");
    EXPECT_EQ(Funnel(), (std::vector<Json>{FunnelStep("2", kStart), FailStep(0, "LoadConf Error URL")}));

    // The retry starts a whole new step.
    launcher->LoadConf();
    EXPECT_FALSE(peer.IsLoadingLoadConf());
    // The channel query throws again, so the retry adds its own start and failure events: 2, 4, 2,
    // 4.
    EXPECT_EQ(Funnel().size(), 4u);
    EXPECT_EQ(Funnel()[2], FunnelStep("2", kStart));
}

TEST_F(ReadyConfTest, FailureMapping) {
    struct Case {
        const char* name;
        std::optional<std::string> body;
        std::vector<std::string> errors;  // an entry "*" matches any logged exception
        std::optional<int> code;          // the funnel's failure code; nullopt for success
        std::string message;
        std::string ip;
    };
    const std::string unreadable = "LoadConf Error By Code Error -99999";
    const std::vector<Case> cases = {
        {"no body", std::nullopt, {}, -1, "LoadConf Error By Data Null", "old"},
        {"empty body", "", {unreadable}, -99999, unreadable, "old"},
        {"not JSON", "<html>busy</html>", {unreadable}, -99999, unreadable, "old"},
        {"not an object", R"([{"code":0}])", {unreadable}, -99999, unreadable, "old"},
        {"no code", R"({"ip":"9.9.9.9","cfg":{}})", {unreadable}, -99999, unreadable, "old"},
        {"code out of range",
         R"({"code":2147483648,"ip":"9.9.9.9"})",
         {"*", unreadable},
         -99999,
         unreadable,
         "old"},
        {"failure code",
         R"({"code":5,"ip":"9.9.9.9"})",
         {"LoadConf Error By Code Error 5"},
         5,
         "LoadConf Error By Code Error 5",
         "9.9.9.9"},
        {"negative code",
         R"({"code":-2})",
         {"LoadConf Error By Code Error -2"},
         -2,
         "LoadConf Error By Code Error -2",
         ""},
        {"nested too deep", std::string(100000, '['), {unreadable}, -99999, unreadable, "old"},
        {"success", R"({"code":0,"ip":"9.9.9.9"})", {}, std::nullopt, "", "9.9.9.9"},
        {"code as a string reads as 0", R"({"code":"5"})", {}, std::nullopt, "", ""},
        {"code with a fraction reads as 0", R"({"code":5.5})", {}, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Analytics::AnalyticsClient::Instance().ClearCalls();
        utilInterface->SetPlatform(700);
        StandaloneFetch fresh;
        fresh.ip = "old";
        fresh.state().loading = true;
        const DateTime before = fresh.state().serverRecv;
        const DateTime serverDate(2030, 1, 2, 3, 4, 5);
        fresh.OnData(700, c.body, serverDate);

        EXPECT_FALSE(fresh.state().loading);
        EXPECT_EQ(fresh.ip, c.ip);
        EXPECT_EQ(fresh.state().serverRecv, c.body ? serverDate : before);
        // The outcome handed over: the retry tip with the funnel's code (-1 for no body), or done.
        EXPECT_EQ(fresh.failed, c.code ? std::vector<int>{*c.code} : std::vector<int>{});
        EXPECT_EQ(fresh.done, c.code ? 0 : 1);
        // Each successful document here has no "cfg" object, so none is kept.
        EXPECT_TRUE(fresh.kept.empty());
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), c.errors.size());
        for (size_t i = 0; i < errors.size(); ++i) {
            if (c.errors[i] == "*") {
                EXPECT_EQ(errors[i], "std::out_of_range: integer out of range");
            } else {
                EXPECT_EQ(errors[i], c.errors[i]);
            }
        }
        const Json last =
            c.code ? FailStep(c.code == -1 ? std::nullopt : c.code, c.message) : FunnelStep("3", kDone);
        EXPECT_EQ(Funnel(), std::vector<Json>{last});
    }
}

TEST_F(ReadyConfTest, RequestFailureLogsTheUrl) {
    utilInterface->SetPlatform(700);
    sdkWrapper->SetDistro("huawei");
    StandaloneFetch fresh;
    fresh.fetch().SetConfURLs(700);
    fresh.state().loading = true;
    fresh.fetch().OnLoadConfError();
    EXPECT_FALSE(fresh.state().loading);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "LoadConf Error URL https://conf.example.invalid/clientCfg/700huawei "});
    EXPECT_EQ(Funnel(), std::vector<Json>{FailStep(0, "LoadConf Error URL")});
    EXPECT_EQ(fresh.failed, std::vector<int>{0});
    EXPECT_EQ(fresh.done, 0);
}

TEST_F(ReadyConfTest, EveryFieldOfTheConfiguration) {
    StandaloneFetch& fetch = Handle(
        700,
        Doc(R"("LimitAppVersion":"1.0.0","LimitAppVersionV2":"2.0.0","OptimizeAppVersion":"1.1.0",)"
            R"("LimitResVersion":"1.2.0,1005;1.3.0;1.2.0,1007","ReviewAppVersion":"9.9.9",)"
            R"("AppStoreURL":"https://store.test/u","NewsUrl":"https://news.test","channelSwitch":"https://sw.test",)"
            R"("ServerID":"1","ServerURL":"u","ServerName":"n","ServerPayURL":"p",)"
            R"("ReviewServerID":"r1","ReviewServerURL":"ru","ReviewServerName":"rn","ReviewServerPayURL":"rp",)"
            R"("IsMaintain":"false","MaintainContent":"line one\nline two<br>three",)"
            R"("MaintainStart":"2024/3/5 6:7:8","MaintainEnd":"2024/03/06",)"
            R"("IsLoginBox":"0","LoginBoxContent":"notice","LoginBoxStart":"2024/3/5 6:7","LoginBoxEnd":"2023/2/29 1:2:3",)"
            R"("WhiteListIP":"10.0.0.1;;10.0.0.2","WhiteListAccount":" a ;b")"),
        "huawei");
    EXPECT_FALSE(fetch.state().loading);
    EXPECT_EQ(fetch.ip, "1.2.3.4");
    ASSERT_EQ(fetch.kept.size(), 1u);
    const RemoteConf& conf = fetch.kept[0];
    EXPECT_EQ(conf.limitAppVersion, "1.0.0");
    EXPECT_EQ(conf.optimizeAppVersion, "1.1.0");
    EXPECT_EQ(conf.limitResVersion, (std::unordered_map<std::string, int>{{"1.2.0", 1007}}));
    EXPECT_EQ(conf.reviewAppVersion, "9.9.9");
    EXPECT_EQ(conf.appStoreURL, "https://store.test/u");
    EXPECT_EQ(conf.newsURL, "https://news.test");
    EXPECT_EQ(conf.channelSwitchURL, "https://sw.test");
    EXPECT_EQ(fetch.state().fullPlatformCode, 702);
    EXPECT_EQ(conf.serverInfo, "1;n;u;p;r1;rn;ru;rp");
    EXPECT_TRUE(conf.maintain.on);
    EXPECT_EQ(conf.maintain.content, "line one\nline two\nthree");
    EXPECT_EQ(conf.maintain.start, DateTime(2024, 3, 5, 6, 7, 8));
    EXPECT_EQ(conf.maintain.end, DateTime(2024, 3, 6));
    EXPECT_FALSE(conf.loginBox.on);
    EXPECT_EQ(conf.loginBox.content, "notice");
    EXPECT_EQ(conf.loginBox.start, DateTime(2024, 3, 5));
    // No such day: the date parser's fallback, the current local time, with its own log line.
    EXPECT_EQ(conf.loginBox.end, DateTime::Now());
    EXPECT_EQ(conf.whiteListIP, (std::vector<std::string>{"10.0.0.1", "", "10.0.0.2"}));
    EXPECT_EQ(conf.whiteListAccount, (std::vector<std::string>{" a ", "b"}));
    EXPECT_EQ(fetch.done, 1);
    EXPECT_TRUE(fetch.failed.empty());
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("CallJava ", 0), 0u) << errors[0];
    EXPECT_EQ(Funnel(), std::vector<Json>{FunnelStep("3", kDone)});
}

TEST_F(ReadyConfTest, ForcedUpdateKeyByPlatformAndChannel) {
    struct Case {
        int platform;
        std::optional<std::string> channel;
        const char* expected;
    };
    const Case cases[] = {
        {800, "huawei", "2.0"}, {800, std::nullopt, "2.0"}, {700, "taptap", "2.0"}, {700, "TapTap", "1.0"},
        {700, "huawei", "1.0"}, {700, "", "1.0"},           {100, "taptap", "1.0"}, {500, "taptap", "1.0"},
    };
    for (const Case& c : cases) {
        const StandaloneFetch& fetch =
            Handle(c.platform, Doc(R"("LimitAppVersion":"1.0","LimitAppVersionV2":"2.0")"), c.channel);
        EXPECT_EQ(fetch.Kept().limitAppVersion, c.expected)
            << c.platform << " " << c.channel.value_or("(absent)");
    }
    // Only the chosen key is read: a missing one empties the field.
    EXPECT_EQ(Handle(800, Doc(R"("LimitAppVersion":"1.0")")).Kept().limitAppVersion, "");
}

TEST_F(ReadyConfTest, ValueRulesOfTheListsMapFlagsAndTexts) {
    struct Case {
        const char* value;
        std::unordered_map<std::string, int> limits;
        std::vector<std::string> list;
        bool flag;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"", {}, {}, false, ""},
        {"0", {}, {"0"}, false, "0"},
        {"false", {}, {"false"}, true, "false"},
        {" 0", {}, {" 0"}, true, " 0"},
        {"a,1", {{"a", 1}}, {"a,1"}, true, "a,1"},
        {" a ,x, 2;b,3,4;c", {{" a ", 0}, {"b", 3}}, {" a ,x, 2", "b,3,4", "c"}, true, " a ,x, 2;b,3,4;c"},
        {";", {}, {"", ""}, true, ";"},
        {R"(a\\nb\n<br><BR>)", {}, {R"(a\\nb\n<br><BR>)"}, true, "a\\\nb\n\n<BR>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = std::string("\"") + c.value + "\"";
        const StandaloneFetch& fetch = Handle(
            700,
            Doc("\"LimitResVersion\":" + v + ",\"WhiteListIP\":" + v + ",\"WhiteListAccount\":" + v +
                   ",\"IsMaintain\":" + v + ",\"IsLoginBox\":" + v + ",\"MaintainContent\":" + v +
                   ",\"LoginBoxContent\":" + v),
            "huawei");
        const RemoteConf& conf = fetch.Kept();
        EXPECT_EQ(conf.limitResVersion, c.limits);
        EXPECT_EQ(conf.whiteListIP, c.list);
        EXPECT_EQ(conf.whiteListAccount, c.list);
        EXPECT_EQ(conf.maintain.on, c.flag);
        EXPECT_EQ(conf.loginBox.on, c.flag);
        EXPECT_EQ(conf.maintain.content, c.text);
        EXPECT_EQ(conf.loginBox.content, c.text);
    }
}

TEST_F(ReadyConfTest, MissingKeysEmptyTheFieldsOfASuccessfulDocument) {
    const RemoteConf& conf = Handle(700, Doc(R"("IsMaintain":1,"AppStoreURL":null)"), "huawei").Kept();
    EXPECT_EQ(conf.appStoreURL, "");
    EXPECT_TRUE(conf.whiteListIP.empty());
    EXPECT_TRUE(conf.limitResVersion.empty());
    // A value that is not a string reads as the empty text.
    EXPECT_FALSE(conf.maintain.on);
    EXPECT_EQ(conf.serverInfo, ";;;;;;;");
    EXPECT_EQ(conf.maintain.start, DateTime::Now());
    EXPECT_TRUE(Errors().empty());
}

// A fresh fetch whose full platform code is one no document below gives, its request under way.
std::unique_ptr<StandaloneFetch> FetchWithCode55() {
    auto fetch = std::make_unique<StandaloneFetch>();
    fetch->state().fullPlatformCode = 55;
    fetch->state().loading = true;
    return fetch;
}

TEST_F(ReadyConfTest, DocumentsWithoutAConfigurationKeepTheFields) {
    const std::string cfg = R"("cfg":{"LimitAppVersion":"new","ServerID":"new","WhiteListIP":"new"})";
    struct Case {
        std::string text;
        bool done;
    };
    const std::vector<Case> cases = {
        {R"({"code":0,"ip":"5.5.5.5"})", true},
        {R"({"code":0,"ip":"5.5.5.5","cfg":"LimitAppVersion"})", true},
        {R"({"code":0,"ip":"5.5.5.5","cfg":[{"LimitAppVersion":"new"}]})", true},
        {R"({"code":3,"ip":"5.5.5.5",)" + cfg + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Analytics::AnalyticsClient::Instance().ClearCalls();
        utilInterface->SetPlatform(700);
        sdkWrapper->SetDistro("huawei");
        const std::unique_ptr<StandaloneFetch> fetch = FetchWithCode55();
        fetch->OnData(700, c.text, DateTime::Now());
        // No configuration is handed over to replace the last one, and the full platform code
        // stands.
        EXPECT_TRUE(fetch->kept.empty());
        EXPECT_EQ(fetch->state().fullPlatformCode, 55);
        EXPECT_FALSE(fetch->state().loading);
        EXPECT_EQ(fetch->ip, "5.5.5.5");
        EXPECT_EQ(fetch->failed, c.done ? std::vector<int>{} : std::vector<int>{3});
        EXPECT_EQ(fetch->done, c.done ? 1 : 0);
        EXPECT_EQ(Funnel(), std::vector<Json>{c.done ? FunnelStep("3", kDone)
                                                     : FailStep(3, "LoadConf Error By Code Error 3")});
    }
}

TEST_F(ReadyConfTest, AnExceptionWhileReadingTheConfigurationCommitsNothingAndFails) {
    utilInterface->SetPlatform(700);
    sdkWrapper->Method("GetDistro").Throws("distro unavailable");
    const std::unique_ptr<StandaloneFetch> fetch = FetchWithCode55();
    fetch->OnData(
        700, Doc(R"("LimitAppVersion":"new","ServerID":"new","WhiteListIP":"new","MaintainContent":"new")"),
        DateTime::Now());
    EXPECT_TRUE(fetch->kept.empty());
    EXPECT_EQ(fetch->state().fullPlatformCode, 55);
    // The address came before the configuration and stays read.
    EXPECT_EQ(fetch->ip, "1.2.3.4");
    EXPECT_FALSE(fetch->state().loading);
    EXPECT_EQ(fetch->failed, std::vector<int>{-99999});
    EXPECT_EQ(fetch->done, 0);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("distro unavailable"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "LoadConf Error By Code Error -99999");
    EXPECT_EQ(Funnel(), std::vector<Json>{FailStep(-99999, "LoadConf Error By Code Error -99999")});
}

TEST_F(ReadyConfTest, TheServerDatesAreTakenFromEveryBody) {
    const DateTime serverDate(2030, 6, 1, 12, 0, 0);
    utilInterface->SetPlatform(700);
    StandaloneFetch fetch;
    fetch.OnData(700, "not json", serverDate);
    EXPECT_EQ(fetch.state().serverRecv, serverDate);
    EXPECT_EQ(fetch.state().serverLocal, DateTime::Now());
}

}  // namespace
