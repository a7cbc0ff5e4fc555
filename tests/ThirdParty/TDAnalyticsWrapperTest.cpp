/*
 * Checks the analytics funnel against a client that journals the calls it receives. A test acts
 * through funnel() and compares the journal, turned into JSON, with an expected sequence, so that
 * order and arguments are checked together; the client's sent and pending records show what really
 * left it. FailOn makes the client throw at one operation, which separates the set-up steps that
 * let an error out from those that log it and go on. The fixture fills the client, SDK and device
 * values first and clears the journal last, so its own calls do not count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Analytics/AnalyticsClient.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/TDAnalyticsWrapper.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace ThirdParty {
namespace {

using Analytics::AnalyticsClient;
using Engine::LogType;
using Json = AnalyticsClient::Properties;

// One journal entry as {"operation": arguments}, to compare whole sequences at once.
Json Entry(const std::string& operation, Json arguments = Json::object()) {
    // An operation without arguments, such as Flush, gets an empty object, the form its journal
    // entry has too.
    Json entry = Json::object();
    entry[operation] = std::move(arguments);
    return entry;
}

// The funnel's steps share one event name and are told apart by their properties.
Json TrackEntry(Json properties) {
    return Entry("Track", {{"eventName", "client_start"}, {"properties", std::move(properties)}});
}

// The id is text: step 1 is "1", and a numeric 1 would not compare equal.
Json StepProperties(const std::string& id, const std::string& name) {
    return {{"client_event_id", id}, {"client_event_name", name}};
}

class TDAnalyticsWrapperTest : public TestSupport::ServicesHarness {
protected:
    TDAnalyticsWrapperTest() {
        // The SDK's analytics set-up has run before the funnel, and left its own super property.
        client().Init("app-1", "https://receiver.example");
        // Both values are seeded so that a set-up which failed to clear old properties would leave
        // them visible.
        client().SetSuperProperties({{"sdk_property", "from the SDK"}, {"server_id", "s-1"}});
        sdkWrapper->SetDistro("store");
        sdkWrapper->SetVariant("cn");
        androidBuild->SetManufacturer("Acme");
        androidBuild->SetModel("X1");
        client().ClearCalls();
    }

    static AnalyticsClient& client() { return AnalyticsClient::Instance(); }
    static TDAnalyticsWrapper& funnel() { return TDAnalyticsWrapper::Instance(); }

    // The journal since the fixture's set-up.
    static Json Journal() {
        // The app id of a call is not copied, so a test that cares about it has to look at the
        // client's calls directly.
        Json entries = Json::array();
        for (const auto& call : client().Calls()) entries.push_back(Entry(call.operation, call.arguments));
        return entries;
    }

    // The client raises this error from the named operation from now on.
    static void FailOn(const std::string& operation, const std::string& message = "client down") {
        // The new observer replaces the previous one, so a loop over operations has one failing at
        // a time. A call is journaled before the observer sees it, which is why a failed operation
        // still shows up in the journal.
        client().SetObserver([operation, message](const Analytics::AnalyticsCall& call) {
            if (call.operation == operation) throw std::runtime_error(message);
        });
    }

    std::vector<std::string> ErrorLines() const { return Lines(LogType::Error); }
};

// These match the values given in the fixture. The brand joins manufacturer and model with a
// space: "Acme" and "X1" give "Acme X1".
const Json kCommonSuperProperties = {{"os", "android"}, {"device_brand", "Acme X1"}, {"distro", "store"}, {"variant", "cn"}};
const std::string kAppStart = "启动APP";

// The six steps leave eight entries, because the unsetting and the sending of step 1 take two
// calls each. Clearing has to precede setting, or it would wipe the common properties, and both
// precede the Track so that step 1 carries them.
TEST_F(TDAnalyticsWrapperTest, SetUpRunsItsSixStepsInOrder) {
    funnel().Init();
    const Json expected = {
        Entry("EnableAutoTrack", {{"mask", 243}, {"properties", Json::object()}}),
        Entry("EnableLog", {{"enabled", false}}),
        Entry("ClearSuperProperties"),
        Entry("SetSuperProperties", {{"properties", kCommonSuperProperties}}),
        Entry("UnsetSuperProperty", {{"property", "server_id"}}),
        Entry("UnsetSuperProperty", {{"property", "server_name"}}),
        TrackEntry(StepProperties("1", kAppStart)),
        Entry("Flush"),
    };
    EXPECT_EQ(Journal(), expected);
    EXPECT_TRUE(ErrorLines().empty());
}

// Looks at the state the client ends up in rather than at the calls that led there.
TEST_F(TDAnalyticsWrapperTest, SetUpLeavesExactlyTheCommonSuperPropertiesAndSendsStepOne) {
    funnel().Init();
    EXPECT_EQ(client().GetSuperProperties(), kCommonSuperProperties);
    EXPECT_EQ(client().GetAutoTrackMask(), 243);
    EXPECT_FALSE(client().IsLogEnabled());
    // Step 1 left the client at once, carrying the common properties.
    ASSERT_EQ(client().SentRecords().size(), 1u);
    Json properties = kCommonSuperProperties;
    // The sent record holds the common properties and the event's own ones in one object.
    properties.update(StepProperties("1", kAppStart));
    EXPECT_EQ(client().SentRecords()[0]["properties"], properties);
    // An empty queue shows that the Flush took step 1 along.
    EXPECT_TRUE(client().PendingRecords().empty());
}

TEST_F(TDAnalyticsWrapperTest, EverySetUpRepeatsAllStepsAndSendsStepOneAgain) {
    funnel().Init();
    const Json once = Journal();
    client().ClearCalls();
    funnel().Init();
    EXPECT_EQ(Journal(), once);
    // ClearCalls empties the journal but not the sent records, so both set-ups are counted here.
    EXPECT_EQ(client().SentRecords().size(), 2u);
}

// An error in one of these steps leaves Init and ends the set-up. With EnableLog failing, the
// journal holds EnableAutoTrack and EnableLog and stops there.
TEST_F(TDAnalyticsWrapperTest, TheFirstThreeSetUpStepsLetTheClientsErrorsPass) {
    const char* unguarded[] = {"EnableAutoTrack", "EnableLog", "ClearSuperProperties"};
    for (const char* operation : unguarded) {
        SCOPED_TRACE(operation);
        client().ClearCalls();
        FailOn(operation);
        EXPECT_THROW(funnel().Init(), std::runtime_error);
        // Nothing after the failed step was tried.
        ASSERT_FALSE(client().Calls().empty());
        EXPECT_EQ(client().Calls().back().operation, operation);
    }
    EXPECT_TRUE(ErrorLines().empty());
}

// From SetSuperProperties on, each client call is guarded separately, so all eight calls are made
// whichever of them fails.
TEST_F(TDAnalyticsWrapperTest, LaterSetUpStepsLogTheClientsErrorsAndGoOn) {
    struct Case {
        const char* operation;
        int lines;
    };
    // Both unsets fail; Track fails once and its Flush still follows.
    const Case cases[] = {{"SetSuperProperties", 1}, {"UnsetSuperProperty", 2}, {"Track", 1}, {"Flush", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        log.Clear();
        client().ClearCalls();
        FailOn(c.operation, "client down");
        EXPECT_NO_THROW(funnel().Init());
        // The expected log repeats one line c.lines times: twice for UnsetSuperProperty, which is
        // called for two properties, and once for the others.
        EXPECT_EQ(ErrorLines(), std::vector<std::string>(c.lines, "std::runtime_error: client down"));
        ASSERT_EQ(client().Calls().size(), 8u);
        EXPECT_EQ(client().Calls().back().operation, "Flush");
    }
}

// This error arises while the values are being collected, before the client is called. One
// unreadable value therefore drops the whole set, and the line lacks the exception type that
// errors from the client carry.
TEST_F(TDAnalyticsWrapperTest, ASuperPropertyThatCannotBeReadSetsNoneAndLogsTheBareMessage) {
    sdkWrapper->Method("GetVariant").Throws("no variant here");
    funnel().Init();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"no variant here"});
    for (const auto& call : client().Calls()) EXPECT_NE(call.operation, "SetSuperProperties");
    // Cleared, nothing set: the set-up went on to step 1.
    EXPECT_EQ(client().GetSuperProperties(), Json::object());
    EXPECT_EQ(client().SentRecords().size(), 1u);
}

// An absent value is not an error: unlike an unreadable one, it does not keep the other properties
// from being set.
TEST_F(TDAnalyticsWrapperTest, AnAbsentChannelOrVariantIsSetAsNull) {
    sdkWrapper->SetDistro(std::nullopt);
    funnel().SetCommonSuperProperties(true);
    EXPECT_TRUE(client().GetSuperProperties()["distro"].is_null());
    EXPECT_EQ(client().GetSuperProperties()["variant"], "cn");
}

// Steps 2, 3 and 11 are flushed at once, while the others stay with the client until a later
// flush. A fail code of -1 and an empty or absent message are left out of the event, but a code of
// 0 is sent. Codes travel as text, so 404 becomes "404".
TEST_F(TDAnalyticsWrapperTest, EachStepSendsItsEventAndOnlyTheRoadStepsFlush) {
    struct Case {
        const char* name;
        std::function<void()> send;
        Json properties;
        bool flushed;
    };
    auto step = [](const char* id, const char* name) { return StepProperties(id, name); };
    // Takes the properties by value, so the caller's object is not changed.
    auto withCode = [](Json properties, const char* code) {
        properties["client_event_fail_code"] = code;
        return properties;
    };
    Json confFail = withCode(step("4", "下载资源文件失败"), "404");
    confFail["client_event_fail_msg"] = "timeout";
    const std::vector<Case> cases = {
        {"LoadConfStart", [] { funnel().LoadConfStart(); }, step("2", "下载资源文件开始"), true},
        {"LoadConfDone", [] { funnel().LoadConfDone(); }, step("3", "下载资源文件完成"), true},
        {"LoadConfFail", [] { funnel().LoadConfFail(404, "timeout"); }, confFail, false},
        {"LoadConfFail without code or message", [] { funnel().LoadConfFail(-1, ""); },
         step("4", "下载资源文件失败"), false},
        {"LoadConfFail with an absent message", [] { funnel().LoadConfFail(0, std::nullopt); },
         withCode(step("4", "下载资源文件失败"), "0"), false},
        {"UpdateResStart", [] { funnel().UpdateResStart(); }, step("5", "资源热更，开始"), false},
        {"UpdateResFail", [] { funnel().UpdateResFail(); }, step("6", "资源热更，失败"), false},
        {"UpdateResDownload", [] { funnel().UpdateResDownload(); }, step("7", "资源热更，下载开始"), false},
        {"UpdateResDownloadDone", [] { funnel().UpdateResDownloadDone(); }, step("8", "资源热更，下载完成"),
         false},
        {"UpdateResCompressFail", [] { funnel().UpdateResCompressFail(-10); },
         withCode(step("9", "资源热更，解压失败"), "-10"), false},
        {"UpdateResSuccess", [] { funnel().UpdateResSuccess(1005); },
         withCode(step("10", "资源热更，完成"), "1005"), false},
        {"LoadingStart", [] { funnel().LoadingStart(); }, step("11", "资源加载开始"), true},
        {"LoadingCodeStart", [] { funnel().LoadingCodeStart(); }, step("12", "加载程序资源开始"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client().ClearCalls();
        c.send();
        // The whole journal is compared, so an extra Flush on an unflushed step fails the case
        // just as a missing one does.
        Json expected = Json::array({TrackEntry(c.properties)});
        if (c.flushed) expected.push_back(Entry("Flush"));
        EXPECT_EQ(Journal(), expected);
    }
    EXPECT_TRUE(ErrorLines().empty());
}

// The names are spelled as byte escapes here, so the check does not depend on how the source
// file's own characters are encoded.
TEST_F(TDAnalyticsWrapperTest, StepNamesAreTheExactUtf8Bytes) {
    funnel().Init();
    funnel().UpdateResDownload();
    const auto calls = client().Calls();
    // The journal ends with Track of step 1, its Flush and Track of step 7, which puts step 1
    // third from the end. Step 7 is not flushed, so it is the last entry.
    const std::string first = calls[calls.size() - 3].arguments["properties"]["client_event_name"];
    const std::string seventh = calls.back().arguments["properties"]["client_event_name"];
    // The literal is split before APP because a hex escape takes in every hex digit that follows,
    // and the A would become part of it.
    EXPECT_EQ(first, "\xE5\x90\xAF\xE5\x8A\xA8" "APP");
    // The comma is the full-width U+FF0C (EF BC 8C), not an ASCII one.
    EXPECT_EQ(seventh, "\xE8\xB5\x84\xE6\xBA\x90\xE7\x83\xAD\xE6\x9B\xB4\xEF\xBC\x8C"
                       "\xE4\xB8\x8B\xE8\xBD\xBD\xE5\xBC\x80\xE5\xA7\x8B");
}

// The id alone decides: 1, 2, 3 and 11 flush even under a custom name. Ids outside the steps, such
// as 0, -1 and 13, are still tracked, just without a Flush.
TEST_F(TDAnalyticsWrapperTest, TrackEventFlushesByIdOnly) {
    const std::pair<int, bool> cases[] = {{1, true}, {2, true}, {3, true}, {11, true}, {0, false},
                                          {-1, false}, {4, false}, {12, false}, {13, false}};
    for (const auto& [id, flushed] : cases) {
        SCOPED_TRACE(id);
        client().ClearCalls();
        funnel().TrackEvent(id, "custom", 7, "why");
        const Json properties = {{"client_event_id", std::to_string(id)},
                                 {"client_event_name", "custom"},
                                 {"client_event_fail_code", "7"},
                                 {"client_event_fail_msg", "why"}};
        Json expected = Json::array({TrackEntry(properties)});
        if (flushed) expected.push_back(Entry("Flush"));
        EXPECT_EQ(Journal(), expected);
    }
}

// Track and Flush are guarded separately, so a refused event does not keep earlier queued ones
// from being sent.
TEST_F(TDAnalyticsWrapperTest, ATrackTheClientRefusesIsLoggedAndStillFlushed) {
    FailOn("Track", "queue full");
    EXPECT_NO_THROW(funnel().LoadConfStart());
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"std::runtime_error: queue full"});
    ASSERT_EQ(client().Calls().size(), 2u);
    EXPECT_EQ(client().Calls()[1].operation, "Flush");
}

// Ten calls leave nine entries, because EnableThirdPartySharing does not reach the client's
// journal. Track is also not followed by a Flush of its own here; the one in the list was asked
// for.
TEST_F(TDAnalyticsWrapperTest, PassThroughsReachTheDefaultInstance) {
    const Json props = {{"level", 3}, {"name", "x"}};
    funnel().Login("account-7");
    funnel().Track("custom_event", props);
    funnel().UserSet(props);
    funnel().SetSuperProperties(props);
    funnel().UnsetSuperProperty("level");
    funnel().CalibrateTime(1767225600000);
    funnel().Flush();
    funnel().ClearSuperProperties();
    funnel().Logout();
    funnel().EnableThirdPartySharing("all");
    const Json expected = {
        Entry("Login", {{"accountId", "account-7"}}),
        Entry("Track", {{"eventName", "custom_event"}, {"properties", props}}),
        Entry("UserSet", {{"properties", props}}),
        Entry("SetSuperProperties", {{"properties", props}}),
        Entry("UnsetSuperProperty", {{"property", "level"}}),
        Entry("CalibrateTime", {{"timestamp", 1767225600000}}),
        Entry("Flush"),
        Entry("ClearSuperProperties"),
        Entry("Logout"),
    };
    EXPECT_EQ(Journal(), expected);
    // An empty app id marks a call made on the default instance.
    for (const auto& call : client().Calls()) EXPECT_EQ(call.appId, "");
    EXPECT_EQ(funnel().GetDistinctId(), client().GetDistinctId());
}

// None of these methods reports an error to its caller; the log line, made of the exception type
// and its message, is the sole sign of it.
TEST_F(TDAnalyticsWrapperTest, PassThroughsLogWhatTheClientRaisesAndSwallowIt) {
    struct Case {
        const char* operation;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"Login", [] { funnel().Login("a"); }},
        {"Logout", [] { funnel().Logout(); }},
        {"Track", [] { funnel().Track("e", nullptr); }},
        {"Flush", [] { funnel().Flush(); }},
        {"ClearSuperProperties", [] { funnel().ClearSuperProperties(); }},
        {"SetSuperProperties", [] { funnel().SetSuperProperties(Json::object()); }},
        {"UserSet", [] { funnel().UserSet(Json::object()); }},
        {"UnsetSuperProperty", [] { funnel().UnsetSuperProperty("p"); }},
        {"CalibrateTime", [] { funnel().CalibrateTime(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        log.Clear();
        // The message names the operation, so a line raised by a different call would not match.
        FailOn(c.operation, std::string(c.operation) + " refused");
        EXPECT_NO_THROW(c.call());
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{"std::runtime_error: " + std::string(c.operation) + " refused"});
    }
    // The client's own argument check is caught the same way.
    log.Clear();
    // With the observer gone, the error can come only from the client itself, which refuses an
    // array where it expects an object of properties.
    client().SetObserver(nullptr);
    EXPECT_NO_THROW(funnel().Track("e", Json::array()));
    EXPECT_EQ(ErrorLines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogType::Error, "std::invalid_argument: "));
}

// Sending a step needs nothing from the wrapper, so no scene object appears. Collecting the common
// properties asks it for distro and variant, and that first use creates the object.
TEST_F(TDAnalyticsWrapperTest, TheSingletonIsMadeOnceAndReachesTheWrapperOnlyForItsProperties) {
    EXPECT_EQ(&TDAnalyticsWrapper::Instance(), &TDAnalyticsWrapper::Instance());
    funnel().LoadConfStart();
    EXPECT_TRUE(ObjectsNamed("ThirdPartyWrapper").empty());
    funnel().SetCommonSuperProperties(false);
    EXPECT_EQ(ObjectsNamed("ThirdPartyWrapper").size(), 1u);
}

}  // namespace
}  // namespace ThirdParty
