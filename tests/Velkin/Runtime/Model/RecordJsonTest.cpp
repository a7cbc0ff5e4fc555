/*
 * Checks the JSON form of the option and result records in both directions. Writing is compared as
 * exact text, so a change in key names, key order, enum numbers or null handling shows up as a
 * failed case. Reading goes through Serializable::FromJson, which has three outcomes here: a
 * filled record, nullopt for a text that holds no record, or a SerializationException that carries
 * the input and the record name. The remaining tests pin down how single members are converted,
 * what the exception's texts may contain, and how EmptyStringToBoolConverter differs from the
 * default bool reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Velkin/Runtime/Core/EmptyStringToBoolConverter.h"
#include "Velkin/Runtime/Model/Error/ErrorRecord.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Model/Options/CheckAnnouncementsOptions.h"
#include "Velkin/Runtime/Model/Options/ComplainOptions.h"
#include "Velkin/Runtime/Model/Options/ImageShareOptions.h"
#include "Velkin/Runtime/Model/Options/LinkShareOptions.h"
#include "Velkin/Runtime/Model/Options/OpenAnnouncementsOptions.h"
#include "Velkin/Runtime/Model/Options/PreloadAdOptions.h"
#include "Velkin/Runtime/Model/Options/PromoPseudoPurchaseOptions.h"
#include "Velkin/Runtime/Model/Options/PurchaseOptions.h"
#include "Velkin/Runtime/Model/Options/RedeemGiftCodeOptions.h"
#include "Velkin/Runtime/Model/Options/RoleInfo.h"
#include "Velkin/Runtime/Model/Options/SetupOptions.h"
#include "Velkin/Runtime/Model/Options/ShowAdOptions.h"
#include "Velkin/Runtime/Model/Options/UpdateGameOptions.h"
#include "Velkin/Runtime/Model/Options/VideoShareOptions.h"
#include "Velkin/Runtime/Model/Results/CheckAnnouncementsResult.h"
#include "Velkin/Runtime/Model/Results/ComplainResult.h"
#include "Velkin/Runtime/Model/Results/DownloadUrlResult.h"
#include "Velkin/Runtime/Model/Results/KickOutResult.h"
#include "Velkin/Runtime/Model/Results/LoginResult.h"
#include "Velkin/Runtime/Model/Results/LogoutResult.h"
#include "Velkin/Runtime/Model/Results/OpenAnnouncementsResult.h"
#include "Velkin/Runtime/Model/Results/OpenShortLinkResult.h"
#include "Velkin/Runtime/Model/Results/PreloadAdResult.h"
#include "Velkin/Runtime/Model/Results/PurchaseResult.h"
#include "Velkin/Runtime/Model/Results/QuitResult.h"
#include "Velkin/Runtime/Model/Results/RedeemGiftCodeResult.h"
#include "Velkin/Runtime/Model/Results/SetupResult.h"
#include "Velkin/Runtime/Model/Results/ShareResult.h"
#include "Velkin/Runtime/Model/Results/ShowAdResult.h"
#include "Velkin/Runtime/Model/Results/UpdateGameResult.h"

namespace {

using namespace Velkin;
using Core::EmptyStringToBoolConverter;
using Core::JsonReaderException;

// Turns a fill function into a parameterless writer, so cases for unrelated record types fit in
// one vector. The closure owns a copy of fill and creates a new T on each call, so no state passes
// between cases. T has to be named at the call, because it can't be deduced from a lambda through
// std::function.
template <class T>
std::function<std::string()> Golden(std::function<void(T&)> fill) {
    return [fill] {
        T record;
        fill(record);
        return record.ToJson();
    };
}

// One expected text for one record state. write runs only in the checking loop, so an exception
// thrown while writing is raised under that case's trace name.
struct GoldenCase {
    const char* name;
    std::function<std::string()> write;
    const char* json;
};

// The comparison is by characters and not by parsed value: keys must come in the listed order,
// without spaces. Fields left unset show their defaults, such as null for the texts and 0 for
// Width and Height.
TEST(RecordJsonTest, GoldenJsonOfEveryRecord) {
    const std::vector<GoldenCase> cases = {
        {"SetupOptions", Golden<SetupOptions>([](SetupOptions& o) {
             // extra is dereferenced without being created first, which relies on a new
             // SetupOptions already holding an empty map. The next two cases show the difference:
             // an untouched extra writes {}, and after reset() it writes null. In the nested
             // value, a braced pair that starts with a string becomes an object, giving
             // {"a":null}.
             o.gameId = "g";
             o.publishableKey = "pk";
             o.endpoint = "https://e";
             (*o.extra)["unity_version"] = "1.0";
             (*o.extra)["n"] = 7;
             (*o.extra)["flag"] = true;
             (*o.extra)["nested"] = {{"a", nullptr}};
         }),
         R"({"gameId":"g","publishableKey":"pk","endpoint":"https://e","extra":{"unity_version":"1.0","n":7,"flag":true,"nested":{"a":null}}})"},
        {"SetupOptions new", Golden<SetupOptions>([](SetupOptions&) {}),
         R"({"gameId":null,"publishableKey":null,"endpoint":null,"extra":{}})"},
        {"SetupOptions absent extra", Golden<SetupOptions>([](SetupOptions& o) { o.extra.reset(); }),
         R"({"gameId":null,"publishableKey":null,"endpoint":null,"extra":null})"},
        {"PurchaseOptions", Golden<PurchaseOptions>([](PurchaseOptions& o) { o.orderToken = "t"; }),
         R"({"orderToken":"t","productDescription":null})"},
        {"PreloadAdOptions", Golden<PreloadAdOptions>([](PreloadAdOptions& o) {
             o.placementId = "p";
             o.scenarioId = "s";
         }),
         R"({"placementId":"p","scenarioId":"s"})"},
        {"ShowAdOptions", Golden<ShowAdOptions>([](ShowAdOptions& o) { o.placementId = "p"; }),
         R"({"placementId":"p","scenarioId":null})"},
        {"RoleInfo", Golden<RoleInfo>([](RoleInfo& o) {
             o.roleId = "r";
             o.roleLevel = 12;
             // 4102444800123 is far above 4294967295, the largest unsigned 32-bit value, so the
             // digits survive only if the field and the writer keep 64 bits.
             o.roleCreateTime = 4102444800123;
             o.roleName = "名前";
             o.serverId = "s1";
             o.serverName = "S";
         }),
         R"({"roleId":"r","roleLevel":12,"roleCreateTime":4102444800123,"roleName":"名前","serverId":"s1","serverName":"S"})"},
        {"CheckAnnouncementsOptions", Golden<CheckAnnouncementsOptions>([](CheckAnnouncementsOptions& o) {
             o.Profile = "p";
             o.Level = 3;
         }),
         R"({"Profile":"p","Level":3})"},
        {"OpenAnnouncementsOptions", Golden<OpenAnnouncementsOptions>([](OpenAnnouncementsOptions& o) {
             // Profile is left unset and is still written, as null, ahead of the numbers: an
             // absent text does not drop its key.
             o.Level = 1;
             o.Width = 800;
             o.Height = 600;
         }),
         R"({"Profile":null,"Level":1,"Width":800,"Height":600})"},
        {"ComplainOptions", Golden<ComplainOptions>([](ComplainOptions& o) {
             // Assignments follow no particular order, since the record fixes the key order.
             // ServerId is a text here and is written with quotes as "9".
             o.TargetType = "t";
             o.ServerId = "9";
             o.Context = "c";
             o.Width = 1;
             o.Height = 2;
         }),
         R"({"TargetType":"t","TargetId":null,"TargetName":null,"Category":null,"ServerId":"9","RoleId":null,"RoleName":null,"Context":"c","Width":1,"Height":2})"},
        {"RedeemGiftCodeOptions", Golden<RedeemGiftCodeOptions>([](RedeemGiftCodeOptions& o) {
             // ServerId is a number in this record and is written as 9 without quotes, unlike in
             // ComplainOptions. RoleId stays null when unset, while the unset Width and Height
             // become 0.
             o.ServerId = 9;
             o.GiftCode = "CODE";
         }),
         R"({"ServerId":9,"RoleId":null,"GiftCode":"CODE","RoleName":null,"Width":0,"Height":0})"},
        {"PromoPseudoPurchaseOptions",
         Golden<PromoPseudoPurchaseOptions>([](PromoPseudoPurchaseOptions& o) { o.Amount = 600; }),
         R"({"Amount":600})"},
        {"UpdateGameOptions", Golden<UpdateGameOptions>([](UpdateGameOptions&) {}), "{}"},
        {"ImageShareOptions", Golden<ImageShareOptions>([](ImageShareOptions& o) {
             // Target and Scene are set first but written last, with Scene before Target, and as
             // numbers: WEIXIN_TIMELINE gives 1 and WEIXIN gives 3. Renumbering either enum
             // changes the JSON.
             o.Target = ShareTarget::WEIXIN;
             o.Scene = ShareScene::WEIXIN_TIMELINE;
             o.Title = "t";
             o.ImageUrl = "https://i";
         }),
         R"({"Title":"t","Text":null,"ImageUrl":"https://i","Hashtag":null,"Scene":1,"Target":3})"},
        {"VideoShareOptions", Golden<VideoShareOptions>([](VideoShareOptions& o) {
             // Here DOUYIN_PUBLISH gives 4 and DOUYIN gives 5. The LinkShareOptions case below
             // sets neither field and gets 0 for both.
             o.Target = ShareTarget::DOUYIN;
             o.Scene = ShareScene::DOUYIN_PUBLISH;
         }),
         R"({"Title":null,"Text":null,"VideoUrl":null,"VideoCoverUrl":null,"Hashtag":null,"Scene":4,"Target":5})"},
        {"LinkShareOptions", Golden<LinkShareOptions>([](LinkShareOptions& o) { o.LinkUrl = "https://l"; }),
         R"({"Title":null,"Text":null,"LinkUrl":"https://l","LinkCoverUrl":null,"Scene":0,"Target":0})"},
        {"SetupResult", Golden<SetupResult>([](SetupResult& r) {
             // The JSON key is thinking_data_super_properties, not the member's own name, so the
             // mapping between the two is part of what this case holds fixed.
             r.thinkingDataSuperProperties = ValueMap{{"k", "v"}};
         }),
         R"({"thinking_data_super_properties":{"k":"v"}})"},
        {"LoginResult", Golden<LoginResult>([](LoginResult& r) {
             // loginInfo is absent in a new LoginResult, so it must be given a value before -> may
             // be used on it. The "LoginResult empty" case shows the untouched state, written as
             // null.
             r.loginInfo = LoginInfo();
             r.loginInfo->velkinId = "v";
             r.loginInfo->idp = "taptap";
         }),
         R"({"loginInfo":{"velkinId":"v","identityToken":null,"idp":"taptap"}})"},
        {"LoginResult empty", Golden<LoginResult>([](LoginResult&) {}), R"({"loginInfo":null})"},
        {"LogoutResult", Golden<LogoutResult>([](LogoutResult& r) { r.velkinId = "v"; }),
         R"({"velkinId":"v"})"},
        {"PurchaseResult", Golden<PurchaseResult>([](PurchaseResult& r) { r.orderId = "o"; }),
         R"({"orderId":"o"})"},
        {"PreloadAdResult", Golden<PreloadAdResult>([](PreloadAdResult&) {}), R"({"placementId":null})"},
        {"ShowAdResult", Golden<ShowAdResult>([](ShowAdResult& r) { r.status = ShowAdStatus::REWARDED; }),
         R"({"status":3,"token":null})"},
        {"KickOutResult", Golden<KickOutResult>([](KickOutResult& r) { r.shouldExit = true; }),
         R"({"shouldExit":true})"},
        {"DownloadUrlResult",
         Golden<DownloadUrlResult>([](DownloadUrlResult& r) { r.downloadUrl = "https://d"; }),
         R"({"downloadUrl":"https://d"})"},
        {"CheckAnnouncementsResult", Golden<CheckAnnouncementsResult>([](CheckAnnouncementsResult&) {}),
         R"({"newAnnouncementsAvailable":false})"},
        {"ShareResult", Golden<ShareResult>([](ShareResult&) {}), "{}"},
        {"UpdateGameResult", Golden<UpdateGameResult>([](UpdateGameResult&) {}), "{}"},
        {"QuitResult", Golden<QuitResult>([](QuitResult&) {}), "{}"},
        {"OpenShortLinkResult", Golden<OpenShortLinkResult>([](OpenShortLinkResult&) {}), "{}"},
        {"OpenAnnouncementsResult", Golden<OpenAnnouncementsResult>([](OpenAnnouncementsResult&) {}), "{}"},
        {"ComplainResult", Golden<ComplainResult>([](ComplainResult&) {}), "{}"},
        {"RedeemGiftCodeResult", Golden<RedeemGiftCodeResult>([](RedeemGiftCodeResult&) {}), "{}"},
        {"_Error", Golden<ErrorRecord>([](ErrorRecord& e) { e.error = "E"; }),
         R"({"error":"E","message":null,"detailMessage":null})"},
    };
    for (const GoldenCase& c : cases) {
        // All cases share one assertion line, so the trace is what tells which record failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.json);
    }
}

TEST(RecordJsonTest, ReadingFillsDeclaredKeysAndKeepsDefaultsForTheRest) {
    // Undeclared keys are skipped on both levels, also when they hold an array or an object, so
    // additional fields in a reply do not break reading.
    auto login = Serializable::FromJson<LoginResult>(
        R"({"loginInfo":{"velkinId":"v","identityToken":"t","extra":[1]},"unknown":{"deep":true}})");
    // ASSERT ends the test here if either optional is empty; the lines below dereference both.
    ASSERT_TRUE(login && login->loginInfo);
    EXPECT_EQ(login->loginInfo->velkinId, "v");
    EXPECT_EQ(login->loginInfo->identityToken, "t");
    EXPECT_EQ(login->loginInfo->idp, std::nullopt);

    // Reads the number 3 back into REWARDED, the same number the golden case for ShowAdResult
    // writes. The missing token key leaves token absent.
    auto showAd = Serializable::FromJson<ShowAdResult>(R"({"status":3})");
    ASSERT_TRUE(showAd);
    EXPECT_EQ(showAd->status, ShowAdStatus::REWARDED);
    EXPECT_EQ(showAd->token, std::nullopt);

    // An empty object still yields a record with its defaults. That differs from the text null,
    // which yields no record.
    auto empty = Serializable::FromJson<LoginResult>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->loginInfo, std::nullopt);

    // QuitResult writes {} and so has no field to compare; that the record is present is the whole
    // result.
    auto quit = Serializable::FromJson<QuitResult>(R"({"anything":1,"else":"x"})");
    EXPECT_TRUE(quit.has_value());
}

// The keys are deliberately not alphabetical: with a sorting map, "a" would move ahead of "z" and
// the dump would no longer match.
TEST(RecordJsonTest, MapValuesKeepTheirKindsAndOrder) {
    // 18446744073709551615 is 2^64 - 1. It fits neither a signed 64-bit integer nor, exactly, a
    // double, so it comes back unchanged only if kept as an unsigned integer.
    auto setup = Serializable::FromJson<SetupResult>(
        R"({"thinking_data_super_properties":{"z":1,"a":"text","f":1.5,"b":false,"o":{"k":[1,"2"]},"n":null,"big":18446744073709551615}})");
    ASSERT_TRUE(setup && setup->thinkingDataSuperProperties);
    const ValueMap& map = *setup->thinkingDataSuperProperties;
    EXPECT_EQ(
        map.dump(),
        R"({"z":1,"a":"text","f":1.5,"b":false,"o":{"k":[1,"2"]},"n":null,"big":18446744073709551615})");
    // nlohmann's own parser marks non-negative integers as number_unsigned, so the signed kind
    // must be set by the reader. dump() prints both kinds alike, which is why type() is checked,
    // once at the top level and once inside a nested array.
    EXPECT_EQ(map["z"].type(), nlohmann::ordered_json::value_t::number_integer);
    EXPECT_EQ(map["o"]["k"][0].type(), nlohmann::ordered_json::value_t::number_integer);
    EXPECT_EQ(map["f"].type(), nlohmann::ordered_json::value_t::number_float);
}

// Empty text, whitespace and null, with or without blanks around it, give nullopt and do not
// throw. Callers therefore have to tell "no record" apart from a record with default values.
TEST(RecordJsonTest, TextsWithoutARecordReadAsAbsent) {
    for (const char* text : {"", "   ", "\t\n", "null", " null "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Serializable::FromJson<LoginResult>(std::string(text)), std::nullopt);
    }
}

// Covers texts that are not JSON, JSON of the wrong shape at the top or further down, and input
// that is missing altogether.
TEST(RecordJsonTest, ReadFailuresCarryTheTextAndTheRecordName) {
    struct Case {
        const char* name;
        // nullopt stands for having no text and must throw, whereas an empty string reads as an
        // absent record.
        std::optional<std::string> json;
    };
    // "{} {}" starts with a complete object, so it fails only because the reader insists on
    // reaching the end of the text. The byte \xff can't occur in valid UTF-8.
    const std::vector<Case> cases = {
        {"array", std::string("[1,2]")},
        {"string", std::string("\"x\"")},
        {"number", std::string("5")},
        {"not JSON", std::string("garbage")},
        {"left over", std::string("{} {}")},
        {"member of the wrong kind", std::string(R"({"loginInfo":[1]})")},
        {"nested text of the wrong kind", std::string(R"({"loginInfo":{"velkinId":{}}})")},
        {"invalid UTF-8", std::string("{\"loginInfo\":{\"velkinId\":\"\xff\"}}")},
        {"absent", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Serializable::FromJson<LoginResult>(c.json);
            // Reached only when FromJson returns normally; without it, a read that wrongly
            // succeeds would pass unnoticed.
            ADD_FAILURE() << "no SerializationException";
        } catch (const SerializationException& error) {
            // Source is the full input, and Destination is the record asked for, even when the
            // fault lies deeper: {"loginInfo":{"velkinId":{}}} still reports LoginResult and not
            // the nested type.
            EXPECT_EQ(error.Source(), c.json);
            EXPECT_EQ(error.Destination(), "LoginResult");
            EXPECT_STRNE(error.what(), "");
        }
    }
}

// Fixes which JSON kinds a declared member accepts besides its own. Integers may arrive as text,
// texts may arrive as numbers, and bools accept words but not numbers.
TEST(RecordJsonTest, MemberConversionsOfTheDefaultReader) {
    struct Case {
        const char* json;
        bool ok;
        // Compared only when ok is true; the failing cases carry 0 as a filler.
        int32_t level;
    };
    // Blanks around a number in text are ignored, so " -3 " gives -3. Nothing is rounded or
    // wrapped: 1.5 fails, and so does 2147483648, one above the int32_t maximum. An explicit null
    // fails too, although leaving the key out is allowed.
    const std::vector<Case> cases = {
        {R"({"Level":7})", true, 7},       {R"({"Level":"42"})", true, 42},
        {R"({"Level":" -3 "})", true, -3}, {R"({"Level":"abc"})", false, 0},
        {R"({"Level":""})", false, 0},     {R"({"Level":1.5})", false, 0},
        {R"({"Level":null})", false, 0},   {R"({"Level":2147483648})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.ok) {
            auto options = Serializable::FromJson<CheckAnnouncementsOptions>(std::string(c.json));
            ASSERT_TRUE(options);
            EXPECT_EQ(options->Level, c.level);
        } else {
            EXPECT_THROW(Serializable::FromJson<CheckAnnouncementsOptions>(std::string(c.json)),
                         SerializationException);
        }
    }
    // Bool words are read without regard to case or surrounding blanks. An empty string is an
    // error with this default reader, while EmptyStringToBoolConverter turns it into false.
    auto kick = Serializable::FromJson<KickOutResult>(R"({"shouldExit":" TRUE "})");
    ASSERT_TRUE(kick);
    EXPECT_TRUE(kick->shouldExit);
    EXPECT_THROW(Serializable::FromJson<KickOutResult>(R"({"shouldExit":""})"), SerializationException);
    EXPECT_THROW(Serializable::FromJson<KickOutResult>(R"({"shouldExit":1})"), SerializationException);
    // A number given for a text member is kept as its digits, so a numeric order id is not lost.
    auto purchase = Serializable::FromJson<PurchaseResult>(R"({"orderId":12345})");
    ASSERT_TRUE(purchase);
    EXPECT_EQ(purchase->orderId, "12345");
}

// Error messages may end up in logs, so neither what() nor ToString() may contain the token value.
TEST(RecordJsonTest, ReadErrorsDoNotQuoteTheInput) {
    const std::string secret = "tok-0123456789";
    // Three ways to fail with the token already in the input: the text ends inside the string, a
    // raw control character follows the token, and valid JSON has a status that is not a number.
    for (const std::string& text :
         {std::string(R"({"token":"tok-0123456789)"), std::string("{\"token\":\"tok-0123456789\x01\"}"),
          std::string(R"({"token":"tok-0123456789","status":"x"})")}) {
        SCOPED_TRACE(text);
        try {
            Serializable::FromJson<ShowAdResult>(text);
            ADD_FAILURE() << "no SerializationException";
        } catch (const SerializationException& error) {
            // ToString() prints a source line, so the value has to be hidden there, while Source()
            // still returns the untouched input. Code that logs Source() directly gets the token
            // as well.
            EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos) << error.what();
            EXPECT_EQ(error.ToString().find(secret), std::string::npos) << error.ToString();
            EXPECT_EQ(error.Source(), text);
        }
    }
}

TEST(RecordJsonTest, InvalidUtf8WhileWritingIsASerializationException) {
    PurchaseOptions options;
    // \xc3 opens a two-byte UTF-8 sequence and its second byte is missing. The record accepts the
    // text; the error appears only in ToJson().
    options.orderToken = "bad\xc3";
    try {
        options.ToJson();
        ADD_FAILURE() << "no SerializationException";
    } catch (const SerializationException& error) {
        // The roles are swapped compared with reading: Source names the record type and
        // Destination is the fixed word json.
        EXPECT_EQ(error.Source(), "PurchaseOptions");
        EXPECT_EQ(error.Destination(), "json");
    }
}

TEST(RecordJsonTest, SerializationExceptionToStringHasTheFixedForm) {
    SerializationException error("bad", std::string("src"), std::string("LoginResult"));
    EXPECT_EQ(error.ToString(), "SerializationException: bad\nSource: src\nDestination Type: LoginResult\n");
    // Absent source and destination keep their labels with nothing after them, so the output has
    // three lines in either case.
    SerializationException absent("m", std::nullopt, std::nullopt);
    EXPECT_EQ(absent.ToString(), "SerializationException: m\nSource: \nDestination Type: \n");
}

TEST(RecordJsonTest, EmptyStringToBoolConverterTable) {
    using Json = nlohmann::ordered_json;
    struct Case {
        Json token;
        std::optional<bool> value;  // nullopt: the read fails
    };
    // Only the empty string and the words true and false, in any case and with blanks around them,
    // are accepted next to real booleans. Numbers are refused both as 1 and as "1".
    const std::vector<Case> cases = {
        {"", false},
        {" True ", true},
        {"FALSE", false},
        {"true", true},
        {Json(true), true},
        {Json(false), false},
        {"1", std::nullopt},
        {"yes", std::nullopt},
        {Json(1), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json::object(), std::nullopt},
        {Json::array(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.dump());
        // Tests whether a value is expected, not whether it is true: an expected false is still
        // present and takes this branch.
        if (c.value) {
            EXPECT_EQ(EmptyStringToBoolConverter::Read(c.token), *c.value);
        } else {
            try {
                EmptyStringToBoolConverter::Read(c.token);
                ADD_FAILURE() << "no JsonReaderException";
            } catch (const JsonReaderException& error) {
                // The same message covers a wrong word and a wrong JSON kind, so it doesn't reveal
                // which token was refused.
                EXPECT_STREQ(error.what(), "Unexpected token type for boolean value.");
            }
        }
    }
    EXPECT_TRUE(EmptyStringToBoolConverter::CanConvert<bool>());
    EXPECT_FALSE(EmptyStringToBoolConverter::CanConvert<int>());
    // Writing gives a JSON boolean and not a text, so a value read from "" is written back as
    // false.
    EXPECT_EQ(EmptyStringToBoolConverter::Write(true), Json(true));
}

}  // namespace
