/*
 * Checks the channel and text that LogUtils sends to the engine log, and the file that LogLocal
 * appends to. The two outputs are separate: a local entry does not appear in the engine log. The
 * local path is shared static state that is empty at first; the first entry derives it from the
 * persistent folder unless a path was set before. Tests that compare exact local text pin the
 * thread id, as real ids depend on which threads have asked for one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "Platform/Engine/FormatException.h"
#include "ThirdParty/Wrapper/LogUtils.h"
#include "ThirdParty/Wrapper/ManagedThreadId.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace ThirdParty::Extensions {

// Reaches the two private dispatchers, to show that levels outside 1..4 write nothing.
class LogUtilsTestPeer {
public:
    // Takes an int so that tests can pass levels such as 0, 5 and -1.
    static void DoLog(int level, std::string_view message) {
        LogUtils::DoLog(static_cast<LOG_LEVEL>(level), message);
    }
    static void DoLogFormat(int level, std::string_view format) {
        // The single argument turns "m {0}" into "m x" when the level is accepted.
        const Engine::FormatArg args[] = {Engine::FormatArg("x")};
        LogUtils::DoLogFormat(static_cast<LOG_LEVEL>(level), format, args);
    }
};

namespace {

using Engine::LogType;

class LogUtilsTest : public TestSupport::ServicesHarness {
protected:
    // Returns the whole file, so expectations must include the entries written earlier in the same
    // test.
    std::string LocalLog() const { return ReadPersistent("local.log"); }
};

TEST_F(LogUtilsTest, EachLevelWritesTheMessageUnchangedToItsChannel) {
    struct Case {
        // LogException accepts both text and exceptions; the lambdas pick the text overload and,
        // having no captures, convert to this pointer type.
        void (*write)(std::string_view);
        LogType channel;
    };
    const Case cases[] = {
        {[](std::string_view m) { LogUtils::Log(m); }, LogType::Log},
        {[](std::string_view m) { LogUtils::LogWarning(m); }, LogType::Warning},
        {[](std::string_view m) { LogUtils::LogError(m); }, LogType::Error},
        {[](std::string_view m) { LogUtils::LogException(m); }, LogType::Error},
    };
    for (const Case& c : cases) {
        log.Clear();
        // The braces must survive, because the unformatted calls treat the message as plain text.
        // The non-ASCII characters check that the UTF-8 bytes arrive intact.
        c.write("fetch \u914d\u7f6e {0}");
        const auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, c.channel);
        EXPECT_EQ(entries[0].message, "fetch \u914d\u7f6e {0}");
    }
}

TEST_F(LogUtilsTest, LogErrorAndLogExceptionGiveTheSameLine) {
    LogUtils::LogError("InitSDKFail");
    LogUtils::LogException("InitSDKFail");
    EXPECT_EQ(Lines(LogType::Error), (std::vector<std::string>{"InitSDKFail", "InitSDKFail"}));
}

TEST_F(LogUtilsTest, AnExceptionIsLoggedWithItsTypeAndMessageOnTheErrorChannel) {
    LogUtils::LogException(std::runtime_error("disk full"));
    LogUtils::LogException(std::system_error(std::make_error_code(std::errc::permission_denied), "open"));
    const auto lines = Lines(LogType::Error);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "std::runtime_error: disk full");
    // Only the start is compared, since std::system_error appends the platform's own wording for
    // the error code.
    EXPECT_EQ(lines[1].rfind("std::system_error: open: ", 0), 0u) << lines[1];
}

TEST_F(LogUtilsTest, FormattedVariantsSubstituteNumberedPlaceholders) {
    LogUtils::LogFormat("RetryHttpGet Fail {0}", "https://cfg.example/clientCfg/1");
    // Placeholders go by index and not by order of appearance, so arguments 3 and 2 read "2 of 3".
    LogUtils::LogWarningFormat("{1} of {0}", 3, 2);
    LogUtils::LogErrorFormat("value {0:F2}", 1.5);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, LogType::Log);
    EXPECT_EQ(entries[0].message, "RetryHttpGet Fail https://cfg.example/clientCfg/1");
    EXPECT_EQ(entries[1].type, LogType::Warning);
    EXPECT_EQ(entries[1].message, "2 of 3");
    EXPECT_EQ(entries[2].type, LogType::Error);
    EXPECT_EQ(entries[2].message, "value 1.50");
}

TEST_F(LogUtilsTest, AMalformedFormatReachesTheCaller) {
    // The exception leaves the logging call and nothing is written, not even the raw format. Code
    // that logs while handling an error has to allow for this.
    EXPECT_THROW(LogUtils::LogErrorFormat("broken {0", 1), Engine::FormatException);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LogUtilsTest, LevelsOutsideOneToFourWriteNothing) {
    for (int level : {0, 5, -1}) {
        LogUtilsTestPeer::DoLog(level, "m");
        LogUtilsTestPeer::DoLogFormat(level, "m {0}");
    }
    EXPECT_TRUE(log.Entries().empty());
    // An accepted level shows that the peer really reaches the dispatchers, so the silence above
    // comes from the level check.
    LogUtilsTestPeer::DoLog(4, "m");
    LogUtilsTestPeer::DoLogFormat(4, "m {0}");
    EXPECT_EQ(Lines(LogType::Error), (std::vector<std::string>{"m", "m x"}));
}

TEST_F(LogUtilsTest, LocalEntriesCarryTheThreadIdAndTheMessageUnchanged) {
    struct Case {
        int threadId;
        std::string message;
        std::string entry;
    };
    // Ids are padded to two digits but never cut: 5 becomes "05" and 123 stays "123". A line break
    // inside a message is kept, so an entry may span several lines of which only the first has an
    // id.
    const Case cases[] = {
        {5, "abc", "05 : abc\n"},
        {123, "abc", "123 : abc\n"},
        {7, "", "07 : \n"},
        {12, "two\nlines", "12 : two\nlines\n"},
        {3, "\u4e0b\u8f7d \U0001F600", "03 : \u4e0b\u8f7d \U0001F600\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        // Holds for this iteration only; the override ends with the scope.
        ManagedThreadId::ScopedOverrideForTests pin(c.threadId);
        LogUtils::LogLocal(c.message);
        // Entries are appended, so the expected text grows with each case.
        expected += c.entry;
        EXPECT_EQ(LocalLog(), expected) << c.threadId;
    }
    EXPECT_TRUE(log.Entries().empty()) << "the local log does not also write to the engine log";
}

TEST_F(LogUtilsTest, TheFirstEntryChoosesThePersistentFolderAndKeepsEarlierContent) {
    // No path exists until the first entry asks for one.
    EXPECT_EQ(LogUtils::strLocalPath(), "");
    // Stands for content of an earlier run; opening the file must append and not truncate.
    WritePersistent("local.log", "01 : from the last run\n");
    ManagedThreadId::ScopedOverrideForTests pin(1);
    LogUtils::LogLocal("now");
    EXPECT_EQ(LogUtils::strLocalPath(), (persistentDataPath / "local.log").string());
    EXPECT_EQ(LocalLog(), "01 : from the last run\n01 : now\n");
}

TEST_F(LogUtilsTest, APathChosenBeforeTheFirstEntryIsUsedUnchanged) {
    const std::string chosen = (root / "elsewhere.txt").string();
    LogUtils::SetStrLocalPath(chosen);
    ManagedThreadId::ScopedOverrideForTests pin(2);
    LogUtils::LogLocal("x");
    EXPECT_EQ(LogUtils::strLocalPath(), chosen);
    EXPECT_FALSE(std::filesystem::exists(persistentDataPath / "local.log"));
    std::ifstream in(chosen);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "02 : x\n");
}

TEST_F(LogUtilsTest, AMissingFolderRaisesAndKeepsThePath) {
    const std::string missing = (root / "no-such-folder" / "local.log").string();
    LogUtils::SetStrLocalPath(missing);
    try {
        LogUtils::LogLocal("x");
        FAIL() << "expected an error";
    } catch (const std::system_error& error) {
        // Comparing with std::errc goes through the portable error condition, so it holds whatever
        // native code the platform reports.
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    // The path is not replaced by the default after a failure, so a later entry would go to the
    // same place.
    EXPECT_EQ(LogUtils::strLocalPath(), missing);
}

TEST_F(LogUtilsTest, WithoutAPersistentFolderNothingIsWrittenAtTheFileSystemRoot) {
    // Joining an empty folder with the file name could give a path at the root. The call throws
    // instead and leaves the path empty, so the failed attempt is not remembered.
    settings.persistentDataPath.clear();
    ApplySettings();
    EXPECT_THROW(LogUtils::LogLocal("x"), std::system_error);
    EXPECT_EQ(LogUtils::strLocalPath(), "");
}

TEST_F(LogUtilsTest, SixteenThreadsWriteWholeLines) {
    constexpr int kThreads = 16;
    constexpr int kLines = 1000;
    std::vector<std::thread> threads;
    std::vector<int> ids(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ids] {
            // Each thread writes only its own slot and the slots are read after the joins, so the
            // vector needs no lock.
            ids[static_cast<size_t>(t)] = ManagedThreadId::Current();
            for (int i = 0; i < kLines; ++i)
                LogUtils::LogLocal("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();

    std::map<int, int> threadOfId;
    // Two threads with the same id would share one map entry and leave fewer than 16. A thread may
    // end before a later one starts, so ids must not be reused either.
    for (int t = 0; t < kThreads; ++t) threadOfId[ids[static_cast<size_t>(t)]] = t;
    ASSERT_EQ(threadOfId.size(), static_cast<size_t>(kThreads)) << "every thread has its own id";

    std::istringstream text(LocalLog());
    // The whole line has to match, so two entries run together or one cut short are caught. A
    // padded id such as "05" reads as 5 in std::stoi.
    const std::regex entry(R"((\d{2,}) : thread (\d+) line (\d+))");
    std::vector<int> nextLine(kThreads, 0);
    std::string line;
    int count = 0;
    while (std::getline(text, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, entry)) << "torn line: " << line;
        const int id = std::stoi(match[1]);
        const int thread = std::stoi(match[2]);
        ASSERT_EQ(threadOfId.at(id), thread);
        // Each thread's lines arrive complete and in its own order.
        ASSERT_EQ(std::stoi(match[3]), nextLine[static_cast<size_t>(thread)]++);
        ++count;
    }
    // The order check alone would miss lines lost at the end of a thread's output; the total of
    // 16000 catches them.
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_EQ(LocalLog().back(), '\n');
}

TEST_F(LogUtilsTest, ThreadIdsAreSmallDistinctAndStable) {
    const int here = ManagedThreadId::Current();
    EXPECT_GT(here, 0);
    EXPECT_EQ(ManagedThreadId::Current(), here);
    int other = 0;
    // Joining at once makes sure the id is written before it is read.
    std::thread([&other] { other = ManagedThreadId::Current(); }).join();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, here);
}

}  // namespace
}  // namespace ThirdParty::Extensions
