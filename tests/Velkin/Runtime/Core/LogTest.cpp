/*
 * Checks how Log builds a line: the SDK prefix, a tag taken from the calling class, and the
 * message as text. A captured log lets the tests read back the level and wording of what was
 * written, while the conversions of messages and type names are also called directly. Records are
 * printed as JSON with sensitive fields masked, and fall back to their type name when they can't
 * be written.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "Platform/Engine/Debug.h"
#include "Velkin/Runtime/Core/Log.h"
#include "Velkin/Runtime/Model/Options/GameUrl.h"
#include "Velkin/Runtime/Model/Options/PurchaseOptions.h"
#include "Velkin/Runtime/Model/ValueMap.h"
#include "tests/support/LogCapture.h"

namespace Velkin::Core {
// Stand-ins named like the SDK's callers, to check the tag.
class ThinkingDataManagerProbe {
public:
    static void Run() { Log::I<ThinkingDataManagerProbe>("ThinkingDataAnalytics initialized"); }
};
// Used to show that an instance of a class template gets an empty tag, whatever its argument is.
template <class T>
class GenericProbe {};
}  // namespace Velkin::Core

namespace {

using Velkin::Core::Log;

struct LogTest : ::testing::Test {
    TestSupport::LogCapture log;
    // Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. That is
    // why the empty case needs its own guard before entries[0].
    std::string OnlyLine() {
        auto entries = log.Entries();
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? std::string() : entries[0].message;
    }
};

TEST_F(LogTest, LinesCarryTheCallersSimpleName) {
    Velkin::Core::ThinkingDataManagerProbe::Run();
    EXPECT_EQ(OnlyLine(), "[VelkinSDK] ThinkingDataManagerProbe: ThinkingDataAnalytics initialized");
}

TEST_F(LogTest, LevelsAndTheFormWithoutACaller) {
    // A null pointer and an empty optional both print "null". With no caller given, nothing stands
    // between the prefix and the colon.
    Log::W(nullptr);
    Log::E<Velkin::Core::ThinkingDataManagerProbe>("bad");
    Log::D(std::optional<std::string>());
    auto entries = log.Entries();
    // Stops here on a wrong count, as the lines below index up to entries[2].
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, Engine::LogType::Warning);
    EXPECT_EQ(entries[0].message, "[VelkinSDK] : null");
    EXPECT_EQ(entries[1].type, Engine::LogType::Error);
    EXPECT_EQ(entries[1].message, "[VelkinSDK] ThinkingDataManagerProbe: bad");
    EXPECT_EQ(entries[2].type, Engine::LogType::Log);
    EXPECT_EQ(entries[2].message, "[VelkinSDK] : null");
}

TEST_F(LogTest, MessageTextByKind) {
    EXPECT_EQ(Log::MessageText(42), "42");
    EXPECT_EQ(Log::MessageText(int64_t{-7}), "-7");
    EXPECT_EQ(Log::MessageText(true), "True");
    EXPECT_EQ(Log::MessageText(false), "False");
    // Printed as the character, not as its numeric code.
    EXPECT_EQ(Log::MessageText('c'), "c");
    EXPECT_EQ(Log::MessageText(1.5), "1.5");
    EXPECT_EQ(Log::MessageText(std::string("text")), "text");
    // An enum value is written as its number.
    EXPECT_EQ(Log::MessageText(Velkin::GameUrl::THIRD_PARTY), "3");
    EXPECT_EQ(Log::MessageText(std::map<std::string, std::string>{{"a", "b"}}), R"({"a":"b"})");
    EXPECT_EQ(Log::MessageText(Velkin::ValueMap{{"a", "b"}}), R"({"a":"b"})");
    EXPECT_EQ(Log::MessageText(std::vector<int>{1, 2}), "[1,2]");
    // Searches for one member, leaving the rest of the exception's JSON open.
    EXPECT_EQ(Log::MessageText(std::runtime_error("boom")).find(R"("Message":"boom")") != std::string::npos,
              true);
}

TEST_F(LogTest, ARecordIsItsJsonWithSecretsMasked) {
    Velkin::PurchaseOptions options;
    // The value is replaced but its key stays, so a reader can still tell that a token was set.
    options.orderToken = "order-secret";
    options.productDescription = "gems";
    Log::I(options);
    EXPECT_EQ(OnlyLine(), R"([VelkinSDK] : {"orderToken":"***","productDescription":"gems"})");
}

TEST_F(LogTest, AnUnwritableRecordFallsBackToItsName) {
    Velkin::PurchaseOptions options;
    // The byte 0xFF can't occur in UTF-8, so the record can't be written as JSON. The line then
    // carries the type name and none of the fields.
    options.productDescription = "\xff";
    Log::I(options);
    EXPECT_EQ(OnlyLine(), "[VelkinSDK] : PurchaseOptions");
}

TEST(LogTagTest, GeneratedNamesGiveWayToTheEnclosingClass) {
    struct Case {
        const char* qualified;
        const char* tag;
    };
    // Function and lambda parts are skipped back to the class:
    // "SentryManager::Setup()::<lambda(...)>" gives "SentryManager". Separators inside angle
    // brackets must not split the name, or Holder<Velkin::Core::SentryManager> would be tagged
    // with its argument. A named class inside a generic one still counts, as "Inner" shows.
    const Case cases[] = {
        {"Velkin::Core::SentryManager", "SentryManager"},
        {"Velkin::Core::SentryManager::Setup()::<lambda(CrashReport::Scope&)>", "SentryManager"},
        // A generic class in a namespace: the chain ends before a name is found.
        {"Velkin::Core::Holder<int>", ""},
        {"Velkin::Core::Holder<Velkin::Core::SentryManager>", ""},
        {"Velkin::Core::Holder<__int128>", ""},
        {"Velkin::Core::Holder<int>::Run()::<lambda()>", ""},
        {"Velkin::Core::Holder<int>::Inner", "Inner"},
        {"Outer::__Generated", "Outer"},
        {"Outer::`Generated", "Outer"},
        {"{anonymous}::Local", "Local"},
        {"<lambda()>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualified);
        EXPECT_EQ(Log::TagFromQualifiedName(c.qualified), c.tag);
    }
    // The tag used when no caller is given.
    EXPECT_EQ(Log::Tag<void>(), "");
    EXPECT_EQ(Log::Tag<Velkin::Core::ThinkingDataManagerProbe>(), "ThinkingDataManagerProbe");
    // Repeats the generic cases with real types, so the names this compiler produces go through
    // the same rules.
    EXPECT_EQ(Log::Tag<Velkin::Core::GenericProbe<int>>(), "");
    EXPECT_EQ(Log::Tag<Velkin::Core::GenericProbe<Velkin::Core::ThinkingDataManagerProbe>>(), "");
}

}  // namespace
