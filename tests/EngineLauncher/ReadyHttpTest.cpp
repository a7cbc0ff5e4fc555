#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineLauncher/LauncherHttp.h"
#include "EngineLauncher/RetryHttpGet.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/Net/NetworkPump.h"
#include "tests/support/LauncherHarness.h"
#include "tests/support/Net/NetworkSteps.h"
#include "tests/support/Net/TestCertificates.h"
#include "tests/support/Net/TestHttpsServer.h"

namespace {

using TestSupport::TestRoute;

// Adds nothing to MonoBehaviour: HttpGet needs a component as host, and the tests need one they
// can destroy or deactivate without touching the launcher.
class HostComponent : public Engine::MonoBehaviour {};

// What the caller of one HttpGet heard.
struct Heard {
    // Counters instead of flags, so that a second callback for the same request is visible.
    int successes = 0;
    int failures = 0;
    // Empty before any success and also after a success without a body; only the counters tell the
    // two apart.
    std::optional<std::string> body;
    Engine::DateTime date;
};

class ReadyHttpTest : public TestSupport::LauncherHarness {
protected:
    // The CA bundle is set before any request goes out, and the server is built from the same
    // certificates, so the client can verify it.
    ReadyHttpTest() {
        certificates = TestSupport::TestCertificates::Create(root / "certs");
        Net::NetSettings settings;
        settings.caBundlePath = certificates.caFile.string();
        Net::NetSettings::Set(settings);
        server = std::make_unique<TestSupport::TestHttpsServer>(certificates);
        // The launcher never wakes in these tests: HttpGet needs no scene.
        auto* launcherObject = Engine::GameObject::Create("Launcher");
        // Has to come before AddComponent, so that the component joins an inactive object.
        // RetryHttpGetTest activates it later, once the platform is set.
        launcherObject->SetActive(false);
        launcher = launcherObject->AddComponent<ready>();
        host = Engine::GameObject::Create("Host")->AddComponent<HostComponent>();
    }
    // The harness is torn down while the server still exists; the server is released only after
    // that.
    void TearDown() override {
        LauncherHarness::TearDown();
        server.reset();
    }

    // `heard` is captured by reference, so it must outlive the last possible callback. The table
    // tests therefore wait for an idle network before their row's Heard goes out of scope.
    void Get(Engine::MonoBehaviour* on, const std::string& url, Heard& heard) {
        launcher->HttpGet(
            on, url,
            [&heard](std::optional<std::vector<uint8_t>> body, Engine::DateTime date) {
                ++heard.successes;
                // An absent body leaves the optional empty, which compares unequal to an empty
                // string; the rows for zero-byte bodies depend on this.
                if (body) heard.body = std::string(body->begin(), body->end());
                heard.date = date;
            },
            [&heard] { ++heard.failures; });
    }

    TestSupport::TestCertificates certificates;
    // Held by pointer so that TearDown can choose the moment it goes.
    std::unique_ptr<TestSupport::TestHttpsServer> server;
    ready* launcher = nullptr;
    HostComponent* host = nullptr;
};

// 200 to 299 and 304 end the request on the first stack; the 300, 404, 500 and broken-off rows
// fall back. A zero-byte 200 is judged differently by the two stacks: the first reports success
// without a body, the second a failure. In the 300 row the first body "x" is discarded, the second
// stack brings "two", and the result is one success with two hits.
TEST_F(ReadyHttpTest, OutcomeTableGivesExactlyOneCallbackPerRequest) {
    const std::optional<std::string> none;
    const struct {
        const char* what;
        std::vector<TestRoute> answers;
        int successes;
        int failures;
        std::optional<std::string> body;
        // 1 when the first stack settled the request, 2 when the second was asked as well.
        int hits;
    } rows[] = {
        {"stack 1 200", {TestRoute::Answer(200, "one")}, 1, 0, "one", 1},
        {"stack 1 299", {TestRoute::Answer(299, "one")}, 1, 0, "one", 1},
        {"stack 1 304, no body", {TestRoute::Answer(304)}, 1, 0, none, 1},
        {"stack 1 200 with a zero-byte body", {TestRoute::Answer(200, "")}, 1, 0, none, 1},
        {"stack 1 300, stack 2 ok",
         {TestRoute::Answer(300, "x"), TestRoute::Answer(200, "two")},
         1,
         0,
         "two",
         2},
        {"stack 1 404, stack 2 ok",
         {TestRoute::Answer(404, "x"), TestRoute::Answer(200, "two")},
         1,
         0,
         "two",
         2},
        {"stack 1 500, stack 2 ok",
         {TestRoute::Answer(500, "x"), TestRoute::Answer(200, "two")},
         1,
         0,
         "two",
         2},
        {"stack 1 no answer, stack 2 ok",
         {TestRoute::Answer(200, std::string(5000, 'x')).DropAfter(10), TestRoute::Answer(200, "two")},
         1,
         0,
         "two",
         2},
        {"stack 2 error",
         {TestRoute::Answer(404), TestRoute::Answer(200, std::string(5000, 'x')).DropAfter(10)},
         0,
         1,
         none,
         2},
        {"stack 2 404", {TestRoute::Answer(404), TestRoute::Answer(404, "missing")}, 0, 1, none, 2},
        {"stack 2 500", {TestRoute::Answer(500), TestRoute::Answer(500, "broken")}, 0, 1, none, 2},
        {"stack 2 zero-byte body", {TestRoute::Answer(404), TestRoute::Answer(200, "")}, 0, 1, none, 2},
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A path of its own per row keeps the answer sequence and the hit count apart from those
        // of earlier rows.
        const std::string path = "/row" + std::to_string(row++);
        server->SetRouteSequence(path, r.answers);
        Heard heard;
        Get(host, server->Url(path), heard);
        // Waits for either callback, so that a wrong outcome fails in the comparisons below and
        // not as a time-out here.
        ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.successes + heard.failures > 0; }));
        // Nothing further arrives once the answer is in.
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        RunFrames(2);
        EXPECT_EQ(heard.successes, r.successes);
        EXPECT_EQ(heard.failures, r.failures);
        EXPECT_EQ(heard.body, r.body);
        EXPECT_EQ(server->Hits(path), r.hits);
    }
}

TEST_F(ReadyHttpTest, TheFirstStackIsNeverAnsweredInsideTheCall) {
    server->SetRoute("/a", TestRoute::Answer(200, "a"));
    Heard heard;
    Get(host, server->Url("/a"), heard);
    // No frame has been stepped since the call, so a count here would mean a callback from inside
    // HttpGet.
    EXPECT_EQ(heard.successes + heard.failures, 0);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.successes > 0; }));
}

// Covers both a null host and a component destroyed before the call. Neither runs a callback, not
// even the failure one, so a caller cannot count on hearing about such a request.
TEST_F(ReadyHttpTest, AnAbsentHostMakesNoRequest) {
    server->SetRoute("/a", TestRoute::Answer(200, "a"));
    Heard heard;
    Get(nullptr, server->Url("/a"), heard);
    auto* gone = Engine::GameObject::Create("Gone")->AddComponent<HostComponent>();
    Engine::Object::Destroy(gone);
    Get(gone, server->Url("/a"), heard);
    // Checked before any frame runs, so a transfer that was opened and then dropped would still be
    // caught.
    EXPECT_FALSE(Net::NetworkPump::Instance().HasTransfers());
    RunFrames(3);
    EXPECT_EQ(heard.successes + heard.failures, 0);
    EXPECT_EQ(server->Hits("/a"), 0);
}

// In the row "deactivated before the fallback" the host leaves at hit 1 with the 404 still held
// back; when it arrives, the caller gets neither the second body nor a failure. No row deactivates
// the host during a first request that would succeed, because that one may still be answered.
TEST_F(ReadyHttpTest, AHostDestroyedOrDeactivatedMidRequestHearsNothing) {
    const struct {
        const char* what;
        bool destroy;
        std::vector<TestRoute> answers;
        // The host leaves once the server has seen this many requests, while the last of them
        // is still held back by its delay.
        int leaveAfterHits;
    } rows[] = {
        {"destroyed during stack 1", true, {TestRoute::Answer(200, "a").Delay(100)}, 1},
        {"destroyed during stack 2", true, {TestRoute::Answer(404), TestRoute::Answer(200, "b").Delay(100)}, 2},
        {"deactivated before the fallback",
         false,
         {TestRoute::Answer(404).Delay(100), TestRoute::Answer(200, "b")},
         1},
        {"deactivated during stack 2",
         false,
         {TestRoute::Answer(404), TestRoute::Answer(200, "b").Delay(100)},
         2},
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = "/host" + std::to_string(row++);
        server->SetRouteSequence(path, r.answers);
        auto* target = Engine::GameObject::Create("Target")->AddComponent<HostComponent>();
        Heard heard;
        Get(target, server->Url(path), heard);
        // The delay on the last awaited answer keeps the request open at this point, so the host
        // really leaves in the middle of it.
        ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits(path) == r.leaveAfterHits; }));
        if (r.destroy)
            Engine::Object::Destroy(target->gameObject());
        else
            target->gameObject()->SetActive(false);
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        RunFrames(2);
        EXPECT_EQ(heard.successes + heard.failures, 0);
        // A deactivated target still exists and is removed before the next row; a destroyed one
        // must not be touched again.
        if (!r.destroy) Engine::Object::Destroy(target->gameObject());
    }
}

// An exception from the success callback counts as the caller's error, not as a failed request: it
// neither runs the failure callback nor starts the second stack, hence the single hit.
TEST_F(ReadyHttpTest, ASuccessCallbackThatThrowsIsLoggedAndNothingElseFollows) {
    server->SetRoute("/a", TestRoute::Answer(200, "a"));
    int failures = 0;
    launcher->HttpGet(
        host, server->Url("/a"),
        [](std::optional<std::vector<uint8_t>>, Engine::DateTime) {
            throw std::runtime_error("caller broke");
        },
        [&failures] { ++failures; });
    // The throwing callback leaves no counter to wait for, so the wait is on the network.
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    RunFrames(2);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(server->Hits("/a"), 1);
    EXPECT_EQ(log.Count(Engine::LogType::Error, "caller broke"), 1);
}

// Two 404s lead to the point where the failure callback would run. With no callback to observe,
// the hit count shows that both stacks were tried.
TEST_F(ReadyHttpTest, BothCallbacksAbsentStillMakeTheRequests) {
    server->SetRouteSequence("/a", {TestRoute::Answer(404), TestRoute::Answer(404)});
    launcher->HttpGet(host, server->Url("/a"), nullptr, nullptr);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits("/a") == 2; }));
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    RunFrames(2);
}

TEST_F(ReadyHttpTest, ServerDateInTheThreeHttpFormsIsLocalTime) {
    // The offset is in minutes. A fixed one makes the result independent of the machine's zone:
    // 08:49:37 UTC plus 480 minutes is 16:49:37.
    Engine::TimeZoneSetting::UseFixedOffset(8 * 60);
    const Engine::DateTime expected(1994, 11, 6, 16, 49, 37);
    for (const char* header :
         {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"}) {
        SCOPED_TRACE(header);
        const Engine::DateTime date = ready::ServerDate(std::string(header));
        EXPECT_EQ(date, expected) << date.ToString("yyyy-MM-dd HH:mm:ss");
    }
    // A value without zone is taken as UTC; absent or unreadable gives the device's local time.
    EXPECT_EQ(ready::ServerDate(std::string("1994-11-06 08:49:37")), expected);
    // The equalities below hold only while the clock stands still between these calls.
    const Engine::DateTime now = Engine::DateTime::Now();
    EXPECT_EQ(ready::ServerDate(std::nullopt), now);
    EXPECT_EQ(ready::ServerDate(std::string("yesterday")), now);
    EXPECT_EQ(ready::ServerDate(std::string("")), now);
}

TEST_F(ReadyHttpTest, BothStacksReadTheDateHeaderWithoutRegardToCase) {
    Engine::TimeZoneSetting::UseFixedOffset(8 * 60);
    const Engine::DateTime expected(1994, 11, 6, 16, 49, 37);
    server->SetRoute("/one", TestRoute::Answer(200, "a").Header("date", "Sun, 06 Nov 1994 08:49:37 GMT"));
    // The 404 uses up the first stack, so the oddly spelled header is read by the second.
    server->SetRouteSequence("/two", {TestRoute::Answer(404), TestRoute::Answer(200, "b").Header(
                                                                  "DaTe", "Sun, 06 Nov 1994 08:49:37 GMT")});
    for (const char* path : {"/one", "/two"}) {
        SCOPED_TRACE(path);
        Heard heard;
        Get(host, server->Url(path), heard);
        ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.successes > 0; }));
        EXPECT_EQ(heard.date, expected);
    }
    // Without the header, the device's time at the callback.
    server->SetRoute("/none", TestRoute::Answer(200, "c"));
    Heard heard;
    Get(host, server->Url("/none"), heard);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.successes > 0; }));
    // Compared without a further step, since the date was taken when the callback ran.
    EXPECT_EQ(heard.date, Engine::DateTime::Now());
}

TEST_F(ReadyHttpTest, TheSecondStackWaitsThirtySeconds) { EXPECT_EQ(LauncherHttp::WEB_GET_TIMEOUT, 30); }

TEST_F(ReadyHttpTest, AFirstStackThatTricklesPastItsDeadlineGivesWayToTheFallback) {
    Net::NetSettings settings = Net::NetSettings::Current();
    settings.smallGetDeadlineSeconds = 2;
    Net::NetSettings::Set(settings);
    const struct {
        const char* what;
        double timeScale;
    } rows[] = {
        {"the game running", 1.0},
        {"the game paused", 0.0},
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Engine::Time::SetTimeScale(r.timeScale);
        // A byte every 50 ms keeps the stall rule content, and the body would take 50 s.
        const std::string path = "/trickle" + std::to_string(row++);
        server->SetRouteSequence(
            path, {TestRoute::Answer(200, std::string(1000, 'x')).Trickle(50), TestRoute::Answer(200, "two")});
        Heard heard;
        const double sent = Engine::Time::unscaledTime();
        Get(host, server->Url(path), heard);
        // Short of the deadline the first request goes on.
        ASSERT_TRUE(TestSupport::StepUntil(
            [&] { return Engine::Time::unscaledTime() - sent >= 1.75; }, 20, 0.25));
        EXPECT_EQ(server->Hits(path), 1);
        EXPECT_EQ(heard.successes + heard.failures, 0);
        EXPECT_TRUE(Net::NetworkPump::Instance().HasTransfers());
        // At the deadline the fallback asks again, and its answer is the one heard.
        ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits(path) == 2; }, 20, 0.25));
        EXPECT_GE(Engine::Time::unscaledTime() - sent, 2.0);
        ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.successes + heard.failures > 0; }));
        // The trickling request was stopped: nothing of it is left, and nothing more is heard.
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
        RunFrames(2);
        EXPECT_EQ(heard.successes, 1);
        EXPECT_EQ(heard.failures, 0);
        EXPECT_EQ(heard.body, "two");
        EXPECT_EQ(log.Count(Engine::LogType::Warning, "HttpGet: no answer within 2 s, trying again: " +
                                                          server->Url(path)),
                  1);
    }
    Engine::Time::SetTimeScale(1.0);
}

TEST_F(ReadyHttpTest, AHostDeactivatedDuringATricklingFirstStackHearsNothingAndTheRequestEndsAtTheDeadline) {
    Net::NetSettings settings = Net::NetSettings::Current();
    settings.smallGetDeadlineSeconds = 2;
    Net::NetSettings::Set(settings);
    server->SetRouteSequence(
        "/trickle", {TestRoute::Answer(200, std::string(1000, 'x')).Trickle(50), TestRoute::Answer(200, "two")});
    Heard heard;
    Get(host, server->Url("/trickle"), heard);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits("/trickle") == 1; }));
    host->gameObject()->SetActive(false);
    // The deadline holds for an inactive host too: the request stops, and the fallback is refused.
    ASSERT_TRUE(TestSupport::StepUntil([&] { return !Net::NetworkPump::Instance().HasTransfers(); }, 20, 0.25));
    RunFrames(2);
    EXPECT_EQ(heard.successes + heard.failures, 0);
    EXPECT_EQ(server->Hits("/trickle"), 1);
}

TEST_F(ReadyHttpTest, AFirstStackThatTricklesWithinItsDeadlineIsHeard) {
    // The default deadline; the body's six bytes come a byte every 30 ms while each frame takes
    // half a second of the player's time.
    server->SetRoute("/slow", TestRoute::Answer(200, "slowly").Trickle(30));
    Heard heard;
    Get(host, server->Url("/slow"), heard);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.successes + heard.failures > 0; }, 20, 0.5));
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    RunFrames(2);
    EXPECT_EQ(heard.successes, 1);
    EXPECT_EQ(heard.body, "slowly");
    EXPECT_EQ(server->Hits("/slow"), 1);
    // The first stack's own answer: it was never given up.
    EXPECT_EQ(log.Count(Engine::LogType::Warning, "HttpGet: no answer within"), 0);
}

TEST_F(ReadyHttpTest, AFallbackThatNeverAnswersFailsAtItsThirtySeconds) {
    server->SetRouteSequence("/silent", {TestRoute::Answer(404), TestRoute::Silent()});
    Heard heard;
    Get(host, server->Url("/silent"), heard);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return server->Hits("/silent") == 2; }));
    const double asked = Engine::Time::unscaledTime();
    // Past 29 s of the player's time nothing is heard yet; by 31 s the failure is.
    ASSERT_TRUE(TestSupport::StepUntil([&] { return Engine::Time::unscaledTime() - asked >= 29; }, 20, 1.0));
    EXPECT_EQ(heard.successes + heard.failures, 0);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.failures > 0; }, 20, 1.0));
    EXPECT_LE(Engine::Time::unscaledTime() - asked, 31.0);
    EXPECT_EQ(heard.successes, 0);
    EXPECT_EQ(heard.failures, 1);
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
}

TEST_F(ReadyHttpTest, EachFailureLogsOneLineWithItsCause) {
    TestSupport::TestHttpsServer notYetValid(certificates, TestSupport::TestHttpsServer::Certificate::NotYetValid);
    notYetValid.SetRoute("/cfg", TestRoute::Answer(200, "{}"));
    server->SetRoute("/broken", TestRoute::Answer(500, "broken"));
    server->SetRouteSequence("/silent", {TestRoute::Answer(404), TestRoute::Silent()});
    const std::string refused = "https://127.0.0.1:" + std::to_string(TestSupport::RefusedLoopbackPort()) + "/cfg";
    const struct {
        const char* what;
        std::string url;
        std::string cause;
    } rows[] = {
        {"a refused connection", refused, "(Connection refused)"},
        {"an HTTP 500", server->Url("/broken"), "HTTP status 500 (HTTP/1.1 500 Internal Server Error)"},
        {"no answer", server->Url("/silent"), "no answer within 30 s"},
        {"a certificate not valid yet", notYetValid.Url("/cfg"),
         "certificate is not yet valid; this machine's clock reads "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        log.Clear();
        Heard heard;
        Get(host, r.url, heard);
        ASSERT_TRUE(TestSupport::StepUntil([&] { return heard.failures > 0; }, 20, 1.0));
        EXPECT_EQ(log.Count(Engine::LogType::Warning, "cause: "), 1);
        EXPECT_EQ(log.Count(Engine::LogType::Warning, "cause: GET " + r.url + ": "), 1);
        EXPECT_EQ(log.Count(Engine::LogType::Warning, r.cause), 1) << ::testing::PrintToString(log.Entries().size());
        ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    }
}

class RetryHttpGetTest : public ReadyHttpTest {
protected:
    using Unit = RetryHttpGet::RetryHttpGetUnit;
    using LoadType = RetryHttpGet::EN_LOAD_TYPE;

    // The retry routine runs on a started launcher, with the launcher's own tip window and
    // strings; the tip's calls are recorded on the way. On the general build its start-up
    // fetches no configuration, so no other request and no other tip comes between the unit and
    // its test.
    RetryHttpGetTest() {
        utilInterface->SetPlatform(ready::PLATFORM_CODE_GENERAL);
        launcher->gameObject()->SetActive(true);
        RetryHttpGet::Tip tip;
        tip.stringByKey = [this](const std::string& key) { return launcher->GetStringByKey(key); };
        tip.showSingle = [this](const std::string& content, const std::string& ok,
                                std::function<void()> onOk) {
            shown.push_back({content, ok});
            launcher->ShowSingleTipWindows(content, ok, std::move(onOk));
        };
        tip.hide = [this] {
            ++hides;
            launcher->HideTip();
        };
        retry = std::make_unique<RetryHttpGet>(*launcher, std::move(tip));
    }

    static std::shared_ptr<Unit> MakeUnit(std::string url) {
        auto unit = std::make_shared<Unit>();
        unit->url = std::move(url);
        return unit;
    }
    void StartRetry(std::shared_ptr<Unit> unit) { launcher->StartCoroutine(retry->Run(std::move(unit))); }

    struct Shown {
        std::string content;
        std::string ok;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    int hides = 0;
    // Outlives the launcher's routines: the harness ends them before the fixture goes.
    std::unique_ptr<RetryHttpGet> retry;
};

TEST_F(RetryHttpGetTest, LoadsTheBodyAndEnds) {
    server->SetRoute("/game.bin", TestRoute::Answer(200, "bytes"));
    auto unit = MakeUnit(server->Url("/game.bin"));
    unit->loadType = LoadType::LOADED;  // any earlier state is overwritten
    StartRetry(unit);
    EXPECT_EQ(unit->loadType, LoadType::LOADING);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return unit->loadType == LoadType::LOADED; }));
    ASSERT_TRUE(unit->bys.has_value());
    EXPECT_EQ(std::string(unit->bys->begin(), unit->bys->end()), "bytes");
    Step();
    EXPECT_EQ(server->Hits("/game.bin"), 1);
}

TEST_F(RetryHttpGetTest, AFailureShowsTheRetryTipAndTheButtonSendsANewRequest) {
    server->SetRouteSequence("/game.bin",
                             {TestRoute::Answer(404), TestRoute::Answer(404), TestRoute::Answer(200, "ok")});
    const std::string url = server->Url("/game.bin");
    auto unit = MakeUnit(url);
    StartRetry(unit);
    // The failure (LOADERROR) and the tip (LOADWAITCONTINUE) may fall in one frame.
    ASSERT_TRUE(TestSupport::StepUntil([&] { return unit->loadType == LoadType::LOADWAITCONTINUE; }));
    EXPECT_EQ(log.Count(Engine::LogType::Error, "RetryHttpGet Fail " + url), 1);
    // The routine waits for the user: no request goes out meanwhile.
    RunFrames(5);
    EXPECT_EQ(server->Hits("/game.bin"), 2);
    EXPECT_EQ(unit->loadType, LoadType::LOADWAITCONTINUE);

    // One tip, with the load-failure text and the launcher's "Yes"; its button is the launcher's
    // confirm button.
    const Shown expected{launcher->GetStringByKey("LoadResFail"), launcher->GetStringByKey("Yes")};
    EXPECT_EQ(shown, std::vector<Shown>{expected});
    EXPECT_EQ(hides, 0);
    launcher->OnBtnClickConfirm();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(unit->loadType, LoadType::INIT);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return unit->loadType == LoadType::LOADED; }));
    EXPECT_EQ(server->Hits("/game.bin"), 3);
    Step();
}

TEST_F(RetryHttpGetTest, AZeroByteBodyCountsAsNoBody) {
    server->SetRoute("/empty.bin", TestRoute::Answer(200, ""));
    const std::string url = server->Url("/empty.bin");
    auto unit = MakeUnit(url);
    StartRetry(unit);
    ASSERT_TRUE(TestSupport::StepUntil([&] { return unit->loadType == LoadType::LOADWAITCONTINUE; }));
    EXPECT_EQ(log.Count(Engine::LogType::Error, "RetryHttpGet RootContent is Null " + url), 1);
    EXPECT_FALSE(unit->bys.has_value());
    launcher->StopAllCoroutines();
}

TEST_F(RetryHttpGetTest, TerminationWhileInFlightEndsTheRoutineAndTheLateHandlerStillWrites) {
    server->SetRoute("/game.bin", TestRoute::Answer(200, "late").Delay(100));
    auto unit = MakeUnit(server->Url("/game.bin"));
    StartRetry(unit);
    unit->loadType = LoadType::TERMINATION;
    Step();
    ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());
    EXPECT_EQ(unit->loadType, LoadType::LOADED);
    RunFrames(2);
    EXPECT_EQ(server->Hits("/game.bin"), 1);
}

TEST_F(RetryHttpGetTest, AnAbsentUnitIsLogged) {
    StartRetry(nullptr);
    EXPECT_EQ(log.Count(Engine::LogType::Error, "RetryHttpGet Unit Is Null Error"), 1);
}

}  // namespace
