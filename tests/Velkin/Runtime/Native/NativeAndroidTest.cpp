/*
 * Drives the SDK's public calls against a stubbed Java side and checks both directions of the
 * bridge: what a call sends to Java, and what comes back to the caller. A request stores its
 * callback in a slot for its kind and calls a Java method; the test then posts a reply text under
 * that kind's name, runs Step(), and reads what the callback collected. Direct queries skip this
 * path and return or raise at once. The slots, the log and the analytics and crash report clients
 * are shared state, so tests that run several cases clear or reset what they count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ProcessStateRegistry.h"
#include "Platform/Java/JavaException.h"
#include "Velkin/Runtime/Model/Error/ErrorCode.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Model/Options/LinkShareOptions.h"
#include "Velkin/Runtime/Native/Native.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "tests/Velkin/Runtime/VelkinTestBase.h"

namespace {

using namespace Velkin;
using Java::JavaValue;
using Java::ToJavaValue;
using Platform::NativeAndroid;

// Collects every result a callback receives.
template <class T>
struct Received {
    // Held by shared pointer so that copies of this struct, and the callbacks made from it, append
    // to one and the same vector.
    std::shared_ptr<std::vector<Result<T>>> results = std::make_shared<std::vector<Result<T>>>();
    // The lambda captures the pointer and not `this`, so a callback still stored in the bridge
    // stays valid after the Received object has gone out of scope.
    ResultCallback<T> Callback() const {
        auto into = results;
        return [into](const Result<T>& result) { into->push_back(result); };
    }
    size_t Count() const { return results->size(); }
    // Needs at least one result, since back() on an empty vector is undefined; check Count()
    // first.
    const Result<T>& Last() const { return results->back(); }
};

// Fixture that starts with the bridge object in place, because a posted reply reaches a callback
// only while an object named VelkinSDKAndroidBridge exists.
class NativeAndroidTest : public VelkinTest::VelkinTestBase {
protected:
    NativeAndroidTest() { CreateBridge(); }

    // Gives an empty call when nothing was recorded, so a comparison fails with a readable
    // difference instead of reading past an empty list.
    Java::JavaCall LastCall() const {
        auto calls = sdkWrapper->Calls();
        return calls.empty() ? Java::JavaCall{} : calls.back();
    }
    // Reduces the recorded analytics calls to their operation names, in the order they were
    // recorded.
    std::vector<std::string> AnalyticsOperations() const {
        std::vector<std::string> operations;
        for (const auto& call : Analytics::AnalyticsClient::Instance().Calls())
            operations.push_back(call.operation);
        return operations;
    }
};

// One row of the table below: the request to run, and the Java method and arguments it must
// produce. The name goes to the failure trace only, so it may differ from the method, which lets
// one method have several rows.
struct RequestCase {
    const char* name;
    std::function<void()> request;
    const char* method;
    std::vector<JavaValue> args;
};

// Runs every row against the same stub, so the calls pile up over the loop and each row is judged
// by the one call it adds.
TEST_F(NativeAndroidTest, EachOperationCallsItsJavaMethodWithItsArguments) {
    LinkShareOptions link;
    link.Target = ShareTarget::WEIXIN;
    link.LinkUrl = "https://l";
    RoleInfo role;
    role.roleId = "r";
    role.roleLevel = 5;
    PurchaseOptions purchase;
    purchase.orderToken = "o";
    // The expected text comes from the same ToJson() the request is expected to send, so these two
    // rows check that the record is passed on whole, not how its JSON looks.
    const std::string roleJson = role.ToJson();

    // Callbacks are passed empty here, which must not stop the Java call from being made. Unset
    // optional fields are expected as explicit nulls and not left out, and enums travel as
    // numbers: QUIT as 1, English as 2. The method name can differ from the public one: OnKickOut
    // calls RegisterKickOut, although its events arrive under the kind "KickOut".
    const std::vector<RequestCase> cases = {
        {"Login", [] { VelkinSDK::Login({}); }, "Login", {}},
        {"Logout", [] { VelkinSDK::Logout({}); }, "Logout", {}},
        {"Purchase",
         [=] { VelkinSDK::Purchase(purchase, {}); },
         "Purchase",
         {ToJavaValue(R"({"orderToken":"o","productDescription":null})")}},
        {"PreloadAd",
         [] { VelkinSDK::PreloadAd(PreloadAdOptions(), {}); },
         "PreloadAd",
         {ToJavaValue(R"({"placementId":null,"scenarioId":null})")}},
        {"ShowAd",
         [] { VelkinSDK::ShowAd(ShowAdOptions(), {}); },
         "ShowAd",
         {ToJavaValue(R"({"placementId":null,"scenarioId":null})")}},
        {"Share",
         [=] { VelkinSDK::Share(link, {}); },
         "Share",
         {ToJavaValue("LinkShareOptions"),
          ToJavaValue(
              R"({"Title":null,"Text":null,"LinkUrl":"https://l","LinkCoverUrl":null,"Scene":0,"Target":3})")}},
        {"ReportCreateRole",
         [=] { VelkinSDK::ReportCreateRole(role); },
         "ReportCreateRole",
         {ToJavaValue(roleJson)}},
        {"ReportEnterGame",
         [=] { VelkinSDK::ReportEnterGame(role); },
         "ReportEnterGame",
         {ToJavaValue(roleJson)}},
        {"OnKickOut", [] { VelkinSDK::OnKickOut({}); }, "RegisterKickOut", {}},
        {"IsFeatureAvailable UPDATE_GAME",
         [] { VelkinSDK::IsFeatureAvailable(Feature::UPDATE_GAME); },
         "IsFeatureAvailable",
         {ToJavaValue(int32_t{0})}},
        {"IsFeatureAvailable QUIT",
         [] { VelkinSDK::IsFeatureAvailable(Feature::QUIT); },
         "IsFeatureAvailable",
         {ToJavaValue(int32_t{1})}},
        {"UpdateGame", [] { VelkinSDK::UpdateGame({}); }, "UpdateGame", {ToJavaValue("{}")}},
        {"GetDownloadUrl", [] { VelkinSDK::GetDownloadUrl({}); }, "GetDownloadUrl", {}},
        {"Quit", [] { VelkinSDK::Quit({}); }, "Quit", {}},
        {"OpenAppSettings", [] { VelkinSDK::OpenAppSettings(); }, "OpenAppSettings", {}},
        {"ContactSupport", [] { VelkinSDK::ContactSupport(); }, "ContactSupport", {}},
        {"ManageAccount", [] { VelkinSDK::BrindleAccount::ManageAccount(); }, "ManageAccount", {}},
        {"ChangePassword", [] { VelkinSDK::BrindleAccount::ChangePassword(); }, "ChangePassword", {}},
        {"DeleteAccount", [] { VelkinSDK::BrindleAccount::DeleteAccount(); }, "DeleteAccount", {}},
        {"UserId", [] { VelkinSDK::BrindleAccount::UserId(); }, "GetUserId", {}},
        {"OpenGameUrl",
         [] { VelkinSDK::OpenGameUrl(GameUrl::FANGCHENMI); },
         "OpenGameUrl",
         {ToJavaValue(int32_t{4})}},
        {"OpenShortLink",
         [] {
             VelkinSDK::OpenShortLink("s", TextMap{{"b", "2"}, {"a", "名"}}, {});
         },
         "OpenShortLink",
         {ToJavaValue("s"), ToJavaValue(R"({"a":"名","b":"2"})")}},
        {"OpenShortLink without a map",
         [] { VelkinSDK::OpenShortLink("s", std::nullopt, {}); },
         "OpenShortLink",
         {ToJavaValue("s"), ToJavaValue("null")}},
        {"CheckAnnouncements",
         [] { VelkinSDK::CheckAnnouncements(CheckAnnouncementsOptions(), {}); },
         "CheckAnnouncements",
         {ToJavaValue(R"({"Profile":null,"Level":0})")}},
        {"OpenAnnouncements",
         [] { VelkinSDK::OpenAnnouncements(OpenAnnouncementsOptions(), {}); },
         "OpenAnnouncements",
         {ToJavaValue(R"({"Profile":null,"Level":0,"Width":0,"Height":0})")}},
        {"Complain",
         [] { VelkinSDK::Complain(ComplainOptions(), {}); },
         "Complain",
         {ToJavaValue(ComplainOptions().ToJson())}},
        {"RedeemGiftCode",
         [] { VelkinSDK::RedeemGiftCode(RedeemGiftCodeOptions(), {}); },
         "RedeemGiftCode",
         {ToJavaValue(RedeemGiftCodeOptions().ToJson())}},
        {"PromoPseudoPurchase",
         [] { VelkinSDK::PromoPseudoPurchase(PromoPseudoPurchaseOptions()); },
         "PromoPseudoPurchase",
         {ToJavaValue(R"({"Amount":0})")}},
        {"SetLanguagePreference",
         [] { VelkinSDK::SetLanguagePreference(LanguagePreference::English); },
         "SetLanguagePreference",
         {ToJavaValue(int32_t{2})}},
        {"LanguageCode", [] { VelkinSDK::LanguageCode(); }, "GetLanguageCode", {}},
        {"ReportDouyinCustomEvent",
         [] { VelkinSDK::ReportDouyinCustomEvent("e", std::nullopt); },
         "ReportDouyinCustomEvent",
         {ToJavaValue("e"), ToJavaValue("null")}},
        {"Setup",
         [] { Platform::Native::Setup(SetupOptions(), {}); },
         "Setup",
         {ToJavaValue(R"({"gameId":null,"publishableKey":null,"endpoint":null,"extra":{}})")}},
        {"KeepRenderingOnPause",
         [] { Platform::Native::KeepRenderingOnPause(); },
         "KeepRenderingOnPause",
         {}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the request so that the check below proves exactly one new call. It is an
        // ASSERT because, without a new call, LastCall() would return the previous row's call and
        // the comparison would mislead.
        const size_t before = sdkWrapper->Calls().size();
        c.request();
        ASSERT_EQ(sdkWrapper->Calls().size(), before + 1);
        EXPECT_EQ(LastCall().method, c.method);
        EXPECT_EQ(LastCall().args, c.args);
    }
    // One class handle, opened on first use and kept.
    EXPECT_EQ(java->LiveHandleCount(), 1u);
    // The reset must release the class handle that all the calls above shared, which takes the
    // live count from 1 to 0.
    NativeAndroid::ResetForTests();
    EXPECT_EQ(java->LiveHandleCount(), 0u);
}

// Covers the queries that return straight from the Java call, with no reply message and no Step().
TEST_F(NativeAndroidTest, QueriesReturnTheJavaAnswers) {
    sdkWrapper->SetText("GetVersion", "9.9.9-native");
    // An absent Java text must come back as nullopt, not as an empty string.
    sdkWrapper->SetVariant(std::nullopt);
    sdkWrapper->SetDistro("store");
    // Sets the answer for feature number 1 only, so QUIT reads true while UPDATE_GAME, number 0,
    // stays false. This shows that the argument selects the answer.
    sdkWrapper->SetFeatureAvailable(1, true);
    sdkWrapper->SetText("GetAvailableShareTargets", "[0,3]");
    sdkWrapper->SetText("GetLanguagePreference", "2");
    sdkWrapper->Method("ResetGuest").Returns(true);

    EXPECT_EQ(VelkinSDK::GetVersionNative(), "9.9.9-native");
    EXPECT_EQ(VelkinSDK::GetVariant(), std::nullopt);
    EXPECT_EQ(VelkinSDK::GetDistro(), "store");
    EXPECT_TRUE(VelkinSDK::IsFeatureAvailable(Feature::QUIT));
    EXPECT_FALSE(VelkinSDK::IsFeatureAvailable(Feature::UPDATE_GAME));
    // The numbers in "[0,3]" map to SYSTEM and WEIXIN, and the order of the array is kept.
    EXPECT_EQ(VelkinSDK::GetAvailableShareTargets(),
              (std::vector<ShareTarget>{ShareTarget::SYSTEM, ShareTarget::WEIXIN}));
    EXPECT_EQ(VelkinSDK::GetLanguagePreference(), LanguagePreference::English);
    EXPECT_TRUE(VelkinSDK::ResetGuest());
}

// Separates texts that are unreadable, which raise, from the text "null", which is a valid answer
// meaning no list.
TEST_F(NativeAndroidTest, JsonQueryAnswersThatCannotBeReadRaiseTheReadersError) {
    sdkWrapper->SetText("GetAvailableShareTargets", "{}");
    EXPECT_THROW(VelkinSDK::GetAvailableShareTargets(), Core::JsonReaderException);
    // Well-formed JSON is not enough: targets are read as numbers, so a target's name in the array
    // is refused just like the wrong outer shape above.
    sdkWrapper->SetText("GetAvailableShareTargets", "[\"WEIXIN\"]");
    EXPECT_THROW(VelkinSDK::GetAvailableShareTargets(), Core::JsonReaderException);
    sdkWrapper->SetText("GetAvailableShareTargets", "null");
    EXPECT_EQ(VelkinSDK::GetAvailableShareTargets(), std::nullopt);
    sdkWrapper->SetText("GetLanguagePreference", "x");
    EXPECT_THROW(VelkinSDK::GetLanguagePreference(), Core::JsonReaderException);
    // No text at all raises here as well. GetLoginInfo differs: it treats a missing text as no
    // record.
    sdkWrapper->SetText("GetLanguagePreference", std::nullopt);
    EXPECT_THROW(VelkinSDK::GetLanguagePreference(), Core::JsonReaderException);
}

// GetLoginInfo does not raise on a bad text, unlike the other JSON queries. The caller gets
// nullopt, and only the log tells an unreadable text from a missing one.
TEST_F(NativeAndroidTest, GetLoginInfoIsAbsentUnlessTheTextHoldsARecord) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> velkinId;
        bool present;
        int errorLines;
    };
    // Missing, empty and "null" texts all mean that there is no record, so they log nothing. Only
    // "garbage" counts as an error and writes one line.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, 0},
        {std::string(""), std::nullopt, false, 0},
        {std::string("null"), std::nullopt, false, 0},
        {std::string("garbage"), std::nullopt, false, 1},
        {std::string(R"({"velkinId":"v-1","identityToken":"secret-id"})"), std::string("v-1"), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(null)"));
        // The error count is per case. Without this, the line logged for "garbage" would still be
        // there for the last case, which expects 0.
        log.Clear();
        sdkWrapper->SetText("GetLoginInfo", c.text);
        std::optional<LoginInfo> info = VelkinSDK::GetLoginInfo();
        EXPECT_EQ(info.has_value(), c.present);
        if (info) {
            EXPECT_EQ(info->velkinId, c.velkinId);
        }
        EXPECT_EQ(log.Count(Engine::LogType::Error), c.errorLines);
    }
}

// The values of the map are texts, so a scalar is converted: 12 becomes "12", 1.5 becomes "1.5"
// and true becomes "true".
TEST_F(NativeAndroidTest, GetParametersTakesScalarsAsTheirTextAndNullAsAbsent) {
    // The null value keeps its key: "z" is in the map with nullopt, so a caller can tell a null
    // parameter from one that was not sent.
    sdkWrapper->SetParametersText(R"({"a":"text","n":12,"f":1.5,"b":true,"z":null})");
    std::optional<Platform::ParameterMap> map = NativeAndroid::GetParameters();
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (Platform::ParameterMap{
                        {"a", "text"}, {"n", "12"}, {"f", "1.5"}, {"b", "true"}, {"z", std::nullopt}}));

    // A null in place of the whole object gives no map at all, which is different from an empty
    // map.
    sdkWrapper->SetParametersText("null");
    EXPECT_EQ(NativeAndroid::GetParameters(), std::nullopt);
    // Objects and arrays are refused as values, and so is any outer value other than an object or
    // null. One bad value fails the whole map; the readable entries are not returned.
    for (const char* bad : {"[1]", R"({"a":{"nested":1}})", R"({"a":[1]})", "{", "\"x\""}) {
        SCOPED_TRACE(bad);
        sdkWrapper->SetParametersText(std::string(bad));
        EXPECT_THROW(NativeAndroid::GetParameters(), Core::JsonReaderException);
    }
    sdkWrapper->SetParametersText(std::nullopt);
    EXPECT_THROW(NativeAndroid::GetParameters(), Core::JsonReaderException);
}

// The reply texts of the issue, through the message pipe, for a success and a failure message.
struct ReplyCase {
    const char* name;
    std::string text;
    bool succeedGivesSuccess;
    std::optional<std::string> failedCode;
    std::optional<std::string> failedMessage;
    std::optional<std::string> failedDetail;
};

TEST_F(NativeAndroidTest, EveryReplyTextGivesExactlyOneResult) {
    const std::string unknown(ErrorCode::UnknownError);
    // Empty text and "null" split the two roads: as a success they are a valid reply without data,
    // but as a failure they hold no error object and become the unknown error. "{}" is an object,
    // so as a failure it is read as an error whose code, message and detail are all absent.
    // Missing fields are not filled in with the unknown error.
    const std::vector<ReplyCase> cases = {
        {"empty object", "{}", true, std::nullopt, std::nullopt, std::nullopt},
        {"empty text", "", true, unknown, "The SDK's failure reply could not be read",
         "The failure reply holds no error object in JSON"},
        {"null", "null", true, unknown, "The SDK's failure reply could not be read",
         "The failure reply holds no error object in JSON"},
        {"array", "[1]", false, unknown, "The SDK's failure reply could not be read",
         "The failure reply holds no error object in JSON"},
        {"string", "\"x\"", false, unknown, "The SDK's failure reply could not be read",
         "The failure reply holds no error object in JSON"},
        {"garbage", "}{ not json", false, unknown, "The SDK's failure reply could not be read",
         "The failure reply holds no error object in JSON"},
        {"full error", R"({"error":"USER_CANCELLED","message":"m","detailMessage":"d"})", true,
         "USER_CANCELLED", "m", "d"},
        {"only error", R"({"error":"NETWORK_ERROR"})", true, "NETWORK_ERROR", std::nullopt, std::nullopt},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Received<PurchaseResult> received;
        // One request serves both postings below, since a delivered reply does not empty the slot.
        VelkinSDK::Purchase(PurchaseOptions(), received.Callback());

        sdkWrapper->PostSucceed("Purchase", c.text);
        Step();
        ASSERT_EQ(received.Count(), 1u);
        EXPECT_EQ(received.Last().IsSuccess(), c.succeedGivesSuccess);
        // On this road the wording of the error is left open and only its code is fixed; message
        // and detail merely have to be present.
        if (!c.succeedGivesSuccess) {
            ASSERT_NE(received.Last().Error(), nullptr);
            EXPECT_EQ(received.Last().Error()->Code(), unknown);
            EXPECT_TRUE(received.Last().Error()->Message().has_value());
            EXPECT_TRUE(received.Last().Error()->DetailMessage().has_value());
        }

        sdkWrapper->PostFailed("Purchase", c.text);
        Step();
        // The count goes from 1 to 2, so the failure gave exactly one more result. It has to hold
        // before Last() can be taken as the failure's result.
        ASSERT_EQ(received.Count(), 2u);
        EXPECT_FALSE(received.Last().IsSuccess());
        ASSERT_NE(received.Last().Error(), nullptr);
        EXPECT_EQ(received.Last().Error()->Code(), c.failedCode);
        EXPECT_EQ(received.Last().Error()->Message(), c.failedMessage);
        EXPECT_EQ(received.Last().Error()->DetailMessage(), c.failedDetail);
    }
    // The log is not cleared between cases, so this covers all the replies of the loop: none may
    // end as a logged exception.
    EXPECT_EQ(log.Count(Engine::LogType::Exception), 0);
}

// All the slots are filled before anything is posted, so a reply sent to the wrong slot would show
// up as a wrong count in two places.
TEST_F(NativeAndroidTest, EveryReplyKindReachesItsOwnSlot) {
    Received<SetupResult> setup;
    Received<LogoutResult> logout;
    Received<PreloadAdResult> preload;
    Received<ShowAdResult> showAd;
    Received<KickOutResult> kickOut;
    Received<ShareResult> share;
    Received<UpdateGameResult> update;
    Received<DownloadUrlResult> download;
    Received<QuitResult> quit;
    Received<OpenShortLinkResult> shortLink;
    Received<CheckAnnouncementsResult> check;
    Received<OpenAnnouncementsResult> open;
    Received<ComplainResult> complain;
    Received<RedeemGiftCodeResult> redeem;
    Platform::Native::Setup(SetupOptions(), setup.Callback());
    VelkinSDK::Logout(logout.Callback());
    VelkinSDK::PreloadAd(PreloadAdOptions(), preload.Callback());
    VelkinSDK::ShowAd(ShowAdOptions(), showAd.Callback());
    VelkinSDK::OnKickOut(kickOut.Callback());
    VelkinSDK::Share(LinkShareOptions(), share.Callback());
    VelkinSDK::UpdateGame(update.Callback());
    VelkinSDK::GetDownloadUrl(download.Callback());
    VelkinSDK::Quit(quit.Callback());
    VelkinSDK::OpenShortLink("s", std::nullopt, shortLink.Callback());
    VelkinSDK::CheckAnnouncements(CheckAnnouncementsOptions(), check.Callback());
    VelkinSDK::OpenAnnouncements(OpenAnnouncementsOptions(), open.Callback());
    VelkinSDK::Complain(ComplainOptions(), complain.Callback());
    VelkinSDK::RedeemGiftCode(RedeemGiftCodeOptions(), redeem.Callback());

    // These are reply kinds, not request methods, hence "KickOut" here and not "RegisterKickOut".
    // Each must match the name the bridge handles for that slot.
    for (const char* kind :
         {"Setup", "Logout", "PreloadAd", "ShowAd", "KickOut", "Share", "UpdateGame", "GetDownloadUrl",
          "Quit", "OpenShortLink", "CheckAnnouncements", "OpenAnnouncements", "Complain", "RedeemGiftCode"}) {
        // Each kind gets one success and one failure, which makes the count of 2 expected below.
        sdkWrapper->PostSucceed(kind, "{}");
        sdkWrapper->PostFailure(kind, "SERVER_ERROR", "m", "d");
    }
    // Two kinds get a third reply with data, so their counts are 3. As these are posted last,
    // Last() sees their fields and not those of the failure before them.
    sdkWrapper->PostSucceed("GetDownloadUrl", R"({"downloadUrl":"https://d.example/app.apk"})");
    sdkWrapper->PostSucceed("ShowAd", R"({"status":3,"token":"t"})");
    // One step delivers all 30 queued messages: 14 kinds with two each, and the two extra ones.
    Step();

    EXPECT_EQ(setup.Count(), 2u);
    EXPECT_EQ(logout.Count(), 2u);
    EXPECT_EQ(preload.Count(), 2u);
    EXPECT_EQ(showAd.Count(), 3u);
    EXPECT_EQ(kickOut.Count(), 2u);
    EXPECT_EQ(share.Count(), 2u);
    EXPECT_EQ(update.Count(), 2u);
    EXPECT_EQ(download.Count(), 3u);
    EXPECT_EQ(quit.Count(), 2u);
    EXPECT_EQ(shortLink.Count(), 2u);
    EXPECT_EQ(check.Count(), 2u);
    EXPECT_EQ(open.Count(), 2u);
    EXPECT_EQ(complain.Count(), 2u);
    EXPECT_EQ(redeem.Count(), 2u);
    EXPECT_EQ(download.Last().Data()->downloadUrl, "https://d.example/app.apk");
    EXPECT_EQ(showAd.Last().Data()->status, ShowAdStatus::REWARDED);
    // Index 1 is the failure, posted after the success, so this also checks that replies of one
    // kind arrive in the order they were posted.
    EXPECT_EQ((*quit.results)[1].Error()->Code(), "SERVER_ERROR");
}

// There is one slot per kind and replies carry no request identity. The second Login therefore
// replaces the first callback, and both replies go to the newer one.
TEST_F(NativeAndroidTest, ANewerRequestTakesOverTheOlderOnesReply) {
    Received<LoginResult> first;
    Received<LoginResult> second;
    VelkinSDK::Login(first.Callback());
    VelkinSDK::Login(second.Callback());
    sdkWrapper->PostSucceed("Login", "{}");
    sdkWrapper->PostSucceed("Login", "{}");
    Step();
    EXPECT_EQ(first.Count(), 0u);
    EXPECT_EQ(second.Count(), 2u);
}

TEST_F(NativeAndroidTest, AnAbsentCallbackEmptiesTheSlotAndTheReplyIsDropped) {
    Received<PurchaseResult> earlier;
    VelkinSDK::Purchase(PurchaseOptions(), earlier.Callback());
    // An empty callback is stored like any other, so it pushes out the earlier one. Keeping the
    // old callback would hand it the reply to a request it did not make.
    VelkinSDK::Purchase(PurchaseOptions(), {});
    sdkWrapper->PostSucceed("Purchase", R"({"orderId":"o"})");
    Step();
    EXPECT_EQ(earlier.Count(), 0u);
    // Dropping a reply for want of a callback is normal and stays silent, unlike a reply that
    // finds no bridge object, which logs a warning.
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0);
}

// If the Java call throws, the new request was not made, so its callback must not stay in the
// slot. The older request is still waiting and has to get its callback back.
TEST_F(NativeAndroidTest, AFailedSendPutsTheOlderCallbackBack) {
    Received<LoginResult> older;
    Received<LoginResult> newer;
    VelkinSDK::Login(older.Callback());
    // Arms the stub to throw on the next Login only; the older request above has already gone
    // through.
    sdkWrapper->Method("Login").EnqueueThrow("java.lang.IllegalStateException: busy");
    try {
        VelkinSDK::Login(newer.Callback());
        ADD_FAILURE() << "no JavaException";
    } catch (const Java::JavaException& error) {
        EXPECT_STREQ(error.what(), "java.lang.IllegalStateException: busy");
    }
    sdkWrapper->PostSucceed("Login", "{}");
    Step();
    EXPECT_EQ(older.Count(), 1u);
    EXPECT_EQ(newer.Count(), 0u);
}

// The same restoring rule for a failure that comes earlier, while the options are being turned
// into JSON.
TEST_F(NativeAndroidTest, ARecordThatCannotBeWrittenRaisesBeforeTheJavaCallAndRestoresTheSlot) {
    Received<PurchaseResult> older;
    Received<PurchaseResult> newer;
    VelkinSDK::Purchase(PurchaseOptions(), older.Callback());
    PurchaseOptions bad;
    // The bytes FE and FF cannot occur in UTF-8, so this text has no valid JSON form.
    bad.productDescription = "\xfe\xff";
    EXPECT_THROW(VelkinSDK::Purchase(bad, newer.Callback()), SerializationException);
    // The one call is that of the older request; the bad one must fail before it reaches Java.
    EXPECT_EQ(sdkWrapper->CallCount("Purchase"), 1u);
    sdkWrapper->PostSucceed("Purchase", "{}");
    Step();
    EXPECT_EQ(older.Count(), 1u);
    EXPECT_EQ(newer.Count(), 0u);

    try {
        // C0 is not a valid UTF-8 byte either. Here the text sits in a map value, and the error
        // must name the type that could not be written and its target format.
        VelkinSDK::OpenShortLink("s", TextMap{{"k", "\xc0"}}, {});
        ADD_FAILURE() << "no SerializationException";
    } catch (const SerializationException& error) {
        EXPECT_EQ(error.Source(), "TextMap");
        EXPECT_EQ(error.Destination(), "json");
    }
    EXPECT_EQ(sdkWrapper->CallCount("OpenShortLink"), 0u);
}

TEST_F(NativeAndroidTest, ACallbackMayRequestItsOwnKindAgain) {
    auto trace = std::make_shared<std::vector<std::string>>();
    Received<LoginResult> next;
    // The first callback replaces its own slot while it runs; its captures must stay alive.
    auto label = std::make_shared<std::string>("first callback");
    // `next` is captured by value, but its copy shares the result vector, so the count read at the
    // end includes what the inner callback received.
    VelkinSDK::Login([trace, label, next](const Result<LoginResult>&) {
        VelkinSDK::Login(next.Callback());
        trace->push_back(*label);
    });
    sdkWrapper->PostSucceed("Login", "{}");
    Step();
    sdkWrapper->PostSucceed("Login", "{}");
    Step();
    // The first callback ran once, for the first reply. The second reply went to `next`, so the
    // slot must not be cleared or restored after a callback has replaced it.
    EXPECT_EQ(*trace, (std::vector<std::string>{"first callback"}));
    EXPECT_EQ(next.Count(), 1u);
    EXPECT_EQ(sdkWrapper->CallCount("Login"), 2u);
}

// The order matters to the game: when its callback runs, analytics and crash reports already know
// the account.
TEST_F(NativeAndroidTest, ALoginSuccessTellsAnalyticsThenTheCrashReportScopeThenTheCallback) {
    // The two observers and the callback append to this one list, which makes their relative order
    // visible.
    auto order = std::make_shared<std::vector<std::string>>();
    Analytics::AnalyticsClient::Instance().SetObserver(
        [order](const Analytics::AnalyticsCall& call) { order->push_back("analytics " + call.operation); });
    CrashReport::CrashReportClient::Instance().SetObserver(
        [order](std::string_view operation) { order->push_back("crash-report " + std::string(operation)); });
    VelkinSDK::Login([order](const Result<LoginResult>& result) {
        order->push_back(result.IsSuccess() ? "callback success" : "callback failure");
    });

    sdkWrapper->PostSucceed("Login",
                            R"({"loginInfo":{"velkinId":"v-1","identityToken":"id-token","idp":"x"}})");
    Step();

    EXPECT_EQ(*order, (std::vector<std::string>{"analytics Login", "crash-report ConfigureScope",
                                                "callback success"}));
    const auto calls = Analytics::AnalyticsClient::Instance().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].appId, "");
    // Analytics gets the velkinId as the account and nothing else; the identityToken from the
    // reply must not appear in its arguments.
    EXPECT_EQ(calls[0].arguments.dump(), R"({"accountId":"v-1"})");
    EXPECT_EQ(CrashReport::CrashReportClient::Instance().CurrentScope().User.id, "v-1");
}

// Shows what decides whether the clients are told: a login record in the reply, not the success of
// the reply and not the presence of a callback.
TEST_F(NativeAndroidTest, LoginSuccessVariants) {
    struct Case {
        const char* name;
        bool request;
        std::string text;
        bool tellsClients;
        int callbacks;
        bool success;
    };
    // An empty object and "null" are successes without a login record, so the callback gets a
    // success while the clients hear nothing. In the last case no one asked for a login, yet the
    // clients are still told, because the reply holds a record.
    const Case cases[] = {
        {"no login info", true, "{}", false, 1, true},
        {"no record", true, "null", false, 1, true},
        {"unreadable", true, "<<<", false, 1, false},
        {"unrequested", false, R"({"loginInfo":{"velkinId":"v-2"}})", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below expect at most one analytics call and either no user id or a new one,
        // so nothing from the case before may remain.
        Engine::ProcessStateRegistry::ResetDownTo(Engine::ResetLayer::Sdk);
        CrashReport::CrashReportClient::ResetForTests();
        Analytics::AnalyticsClient::ResetForTests();
        Received<LoginResult> received;
        if (c.request) VelkinSDK::Login(received.Callback());
        sdkWrapper->PostSucceed("Login", c.text);
        Step();
        EXPECT_EQ(AnalyticsOperations().size(), c.tellsClients ? 1u : 0u);
        EXPECT_EQ(CrashReport::CrashReportClient::Instance().CurrentScope().User.id.has_value(),
                  c.tellsClients);
        EXPECT_EQ(received.Count(), static_cast<size_t>(c.callbacks));
        if (c.callbacks > 0) {
            EXPECT_EQ(received.Last().IsSuccess(), c.success);
            if (c.success) {
                // Accepts both forms of a success without a record: no data at all, as for "null",
                // or data whose loginInfo is absent.
                EXPECT_FALSE(received.Last().Data() && received.Last().Data()->loginInfo);
            } else {
                EXPECT_EQ(received.Last().Error()->Code(), "UNKNOWN_ERROR");
            }
        }
    }
}

TEST_F(NativeAndroidTest, LoginFailureTellsNobodyButTheCallback) {
    Received<LoginResult> received;
    VelkinSDK::Login(received.Callback());
    sdkWrapper->PostFailure("Login", "LOGIN_ERROR", "m");
    Step();
    EXPECT_TRUE(AnalyticsOperations().empty());
    ASSERT_EQ(received.Count(), 1u);
    EXPECT_EQ(received.Last().Error()->Code(), "LOGIN_ERROR");
}

// Analytics is logged out because a success message arrived, before its text is read, so even an
// unreadable text logs out.
TEST_F(NativeAndroidTest, EveryLogoutSuccessLogsAnalyticsOutFirst) {
    auto order = std::make_shared<std::vector<std::string>>();
    Analytics::AnalyticsClient::Instance().SetObserver(
        [order](const Analytics::AnalyticsCall& call) { order->push_back(call.operation); });
    VelkinSDK::Logout([order](const Result<LogoutResult>& result) {
        order->push_back(result.IsSuccess() ? "success" : std::string(*result.Error()->Code()));
    });
    // Sent as a success but unreadable: the logout is recorded first, and then the callback gets
    // UNKNOWN_ERROR. Waiting for a readable text would leave analytics logged in.
    sdkWrapper->PostSucceed("Logout", "not json");
    Step();
    EXPECT_EQ(*order, (std::vector<std::string>{"Logout", "UNKNOWN_ERROR"}));
    EXPECT_EQ(log.Count(Engine::LogType::Error, "VelkinSDKResult.CreateSuccessFromJson failed"), 1);

    // Empties the callback slots, so the replies below find no one waiting, and the list shows
    // what the bridge does by itself.
    Platform::NativeAndroid::ResetForTests();
    order->clear();
    sdkWrapper->PostSucceed("Logout", "{}");
    sdkWrapper->PostFailed("Logout", "{}");
    Step();
    // Two messages but one entry: the success logs analytics out without any callback, and the
    // failure does not.
    EXPECT_EQ(*order, (std::vector<std::string>{"Logout"}));
}

// A kick-out is an event and not an answer, so the callback has to stay registered after the first
// one arrives.
TEST_F(NativeAndroidTest, OneKickOutRegistrationReceivesEveryEvent) {
    Received<KickOutResult> received;
    VelkinSDK::OnKickOut(received.Callback());
    sdkWrapper->PostSucceed("KickOut", R"({"shouldExit":true})");
    Step();
    sdkWrapper->PostSucceed("KickOut", R"({"shouldExit":false})");
    Step();
    ASSERT_EQ(received.Count(), 2u);
    EXPECT_TRUE((*received.results)[0].Data()->shouldExit);
    EXPECT_FALSE((*received.results)[1].Data()->shouldExit);
}

TEST_F(NativeAndroidTest, TheBridgeObjectIsMadeOnceAndSurvivesSceneLoads) {
    // The fixture has already made the bridge object, so this is a repeated run of the load hook.
    NativeAndroid::GameOnLoad();
    Engine::GameObject* bridge = Engine::GameObject::Find("VelkinSDKAndroidBridge");
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(bridge->persistent());
    // A repeated run must not add a second component to the existing object either, as two would
    // both receive each reply message.
    EXPECT_EQ(bridge->GetComponents<NativeAndroid>().size(), 1u);
    // Destroying the one found leaves none: the second hook run made no second object.
    Engine::Object::Destroy(bridge);
    EXPECT_EQ(Engine::GameObject::Find("VelkinSDKAndroidBridge"), nullptr);
}

TEST_F(NativeAndroidTest, AReplyBeforeTheBridgeObjectExistsIsLost) {
    // Takes away the object the fixture made, to get the state before the load hook has run.
    Engine::Object::Destroy(Engine::GameObject::Find("VelkinSDKAndroidBridge"));
    Step();
    Received<QuitResult> received;
    // The request itself still works without the bridge object; only the way back is missing, so
    // the caller sees no error and the log warning is the one sign of the loss.
    VelkinSDK::Quit(received.Callback());
    sdkWrapper->PostSucceed("Quit", "{}");
    Step();
    EXPECT_EQ(received.Count(), 0u);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "no active object named 'VelkinSDKAndroidBridge'"));
}

TEST_F(NativeAndroidTest, AJavaClassThatCannotBeOpenedRaisesUntilItExists) {
    // Destroying the stub takes the Java class away, so opening its handle fails for a plain query
    // and for a request with a callback alike.
    sdkWrapper.reset();
    EXPECT_THROW(VelkinSDK::GetDistro(), Java::JavaException);
    Received<LoginResult> received;
    EXPECT_THROW(VelkinSDK::Login(received.Callback()), Java::JavaException);
    sdkWrapper = std::make_unique<Java::VelkinSdkWrapperStub>(*java);
    sdkWrapper->SetDistro("later");
    // The earlier failures must not be remembered: once the class exists, the next call opens it
    // and gets its answer.
    EXPECT_EQ(VelkinSDK::GetDistro(), "later");
}

}  // namespace
