#include <gtest/gtest.h>

#include "Platform/Engine/Debug.h"
#include "Velkin/Runtime/Model/Error/Error.h"
#include "Velkin/Runtime/Model/Error/ErrorCode.h"
#include "Velkin/Runtime/Model/Results/ComplainResult.h"
#include "Velkin/Runtime/Model/Results/LoginResult.h"
#include "Velkin/Runtime/Model/Results/QuitResult.h"
#include "Velkin/Runtime/Model/Results/Result.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace Velkin;

// The error raised by Data() carries the same code and texts as the one Error() points to, so
// callers may use either route. what() repeats the message.
TEST(ResultTest, AFailureHoldsItsErrorAndDataRaisesIt) {
    Result<QuitResult> result =
        Result<QuitResult>::CreateFail("USER_CANCELLED", "cancelled", "by the player");
    EXPECT_FALSE(result.IsSuccess());
    ASSERT_NE(result.Error(), nullptr);
    EXPECT_EQ(result.Error()->Code(), "USER_CANCELLED");
    EXPECT_EQ(result.Error()->Message(), "cancelled");
    EXPECT_EQ(result.Error()->DetailMessage(), "by the player");
    EXPECT_STREQ(result.Error()->what(), "cancelled");
    try {
        (void)result.Data();
        ADD_FAILURE() << "Data did not raise";
    } catch (const Error& error) {
        EXPECT_EQ(error.Code(), "USER_CANCELLED");
        EXPECT_EQ(error.Message(), "cancelled");
        EXPECT_EQ(error.DetailMessage(), "by the player");
    }
}

TEST(ResultTest, ASuccessFromAnEmptyObject) {
    std::optional<Result<QuitResult>> result = Result<QuitResult>::CreateSuccessFromJson("{}");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->IsSuccess());
    EXPECT_TRUE(result->Data().has_value());
    EXPECT_EQ(result->Error(), nullptr);
}

// A success may carry no record, so IsSuccess() alone does not allow Data() to be dereferenced.
TEST(ResultTest, ASuccessOfNoRecordHoldsAnAbsentValue) {
    for (const char* text : {"", "null"}) {
        std::optional<Result<LoginResult>> result =
            Result<LoginResult>::CreateSuccessFromJson(std::string(text));
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->IsSuccess());
        EXPECT_FALSE(result->Data().has_value());
    }
}

TEST(ResultTest, AnUnreadableSuccessIsNoResultAndOneErrorLine) {
    TestSupport::LogCapture log;
    EXPECT_EQ(Result<LoginResult>::CreateSuccessFromJson("not json"), std::nullopt);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, Engine::LogType::Error);
    const std::string& line = entries[0].message;
    // rfind with position 0 can match only at the start, so this is a prefix test. The cause after
    // the last $ is left open.
    EXPECT_EQ(
        line.rfind("VelkinSDKResult.CreateSuccessFromJson failed: \n\t<SRC> not json\n\t<TARGET> $LoginResult"
                   "\n\t<CAUSE> $",
                   0),
        0u)
        << line;
}

TEST(ResultTest, TheUnreadableReplyLineMasksTokens) {
    TestSupport::LogCapture log;
    EXPECT_EQ(Result<LoginResult>::CreateSuccessFromJson(
                  R"({"loginInfo":{"identityToken":"id-secret-1"}} trailing)"),
              std::nullopt);
    // The trailing word makes the whole reply unreadable, so the logged source is cut where the
    // name identityToken begins instead of having just its value replaced.
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "<SRC> {\"loginInfo\":{\"***\n"));
    EXPECT_FALSE(log.AnyContains("id-secret-1"));
}

TEST(ResultTest, FailureJsonKeepsMissingTextsAbsentAndUnknownCodes) {
    Result<QuitResult> onlyCode = Result<QuitResult>::CreateFailFromJson(R"({"error":"SOMETHING_NEW"})");
    ASSERT_NE(onlyCode.Error(), nullptr);
    EXPECT_EQ(onlyCode.Error()->Code(), "SOMETHING_NEW");
    EXPECT_EQ(onlyCode.Error()->Message(), std::nullopt);
    EXPECT_EQ(onlyCode.Error()->DetailMessage(), std::nullopt);
    // what() can't express absence, so a missing message turns into an empty string there while
    // Message() stays nullopt.
    EXPECT_STREQ(onlyCode.Error()->what(), "");
}

// Empty text and null, which a success accepts as "no record", are errors here because a failure
// needs an error to hold.
TEST(ResultTest, AFailureTextWithoutAnErrorRaises) {
    for (const char* text : {"", "null", "[1]", "x"}) {
        SCOPED_TRACE(text);
        try {
            Result<QuitResult>::CreateFailFromJson(std::string(text));
            ADD_FAILURE() << "no SerializationException";
        } catch (const SerializationException& error) {
            EXPECT_EQ(error.Destination(), "_Error");
            EXPECT_EQ(error.Source(), text);
        }
    }
}

// With no error stored, Data() returns an absent value instead of raising.
TEST(ResultTest, APlainResultIsNeitherKind) {
    Result<QuitResult> result;
    EXPECT_FALSE(result.IsSuccess());
    EXPECT_FALSE(result.Data().has_value());
    EXPECT_EQ(result.Error(), nullptr);
}

TEST(ResultTest, AFailureReplyCarriesTheCodeTheGameComparesWith) {
    // The Java side's failure replies, and the constant a game compares the read code with.
    struct Case {
        const char* reply;
        std::string_view code;
    };
    const Case cases[] = {
        {R"({"error":"INVALID_COMPLAIN_URL","message":"no page"})", ErrorCode::InvalidComplainsUrl},
        {R"({"error":"THIRD_PARTY_ERROR","detailMessage":"store"})", ErrorCode::thirdPartyError},
        {R"({"error":"UNKNOWN_ERROR"})", ErrorCode::UnknownError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Result<ComplainResult> result = Result<ComplainResult>::CreateFailFromJson(c.reply);
        ASSERT_NE(result.Error(), nullptr);
        EXPECT_TRUE(result.Error()->Code() == c.code);
        try {
            (void)result.Data();
            ADD_FAILURE() << "Data did not raise";
        } catch (const Error& error) {
            EXPECT_TRUE(error.Code() == c.code);
        }
    }
    // Codes differ from each other, so a game tells them apart.
    EXPECT_NE(ErrorCode::InvalidComplainsUrl, ErrorCode::InvalidAnnouncementsUrl);
}

}  // namespace
