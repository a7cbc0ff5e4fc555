/*
 * Exercises PlayerPrefs through real files: typed values are set in memory, written by Save and
 * read back by Reload. The fixture gives each test its own temporary folder and points Application
 * at it, so a test can inspect or damage the JSON store directly. Beyond plain round trips, the
 * tests cover an interrupted save, stores that are wholly or partly unreadable, and running with
 * no folder at all. A test that plants file contents must then call ResetForTests or Reload, or
 * the values already in memory would hide them.
 */
#include "Platform/Engine/PlayerPrefs.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/ProcessState.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogType;
using Engine::PlayerPrefs;
using TestSupport::LogCapture;

// Reads raw bytes. A file that cannot be opened yields an empty string, so callers that care about
// existence check it separately.
std::string ReadText(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << text;
}

// The process-wide state is reset on both sides of a test, since PlayerPrefs and Application are
// static and would otherwise carry values from one test into the next.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come before Configure, because the reset also puts the application settings
        // back to their defaults.
        TestSupport::ResetProcessState();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep concurrent runs and neighbouring tests out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("prefs-" + std::to_string(::getpid()) + "-" + info->name());
        // A leftover folder from an earlier process with the same id would bring its old store
        // along.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        Engine::ApplicationSettings settings;
        settings.persistentDataPath = folder_.string();
        Engine::Application::Configure(settings);
    }

    void TearDown() override {
        TestSupport::ResetProcessState();
        // The error_code overload keeps a failed clean-up from throwing out of the teardown.
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    fs::path store() const { return folder_ / "PlayerPrefs.json"; }
    // Save writes here first and then renames onto store(), so the file exists only while a save
    // is unfinished or after one was cut short.
    fs::path temp() const { return folder_ / "PlayerPrefs.json.tmp"; }

    fs::path folder_;
};

// Covers the values that are hardest to carry through JSON text: both int32 limits, a float with
// no exact decimal form, infinity and NaN, for which JSON has no number, and keys and strings with
// quotes, backslashes, a newline and multi-byte characters.
TEST_F(PlayerPrefsTest, ValuesOfTheThreeTypesSurviveSaveAndReload) {
    const std::string utf8Key = "\xe8\xaf\xad\xe8\xa8\x80 \"key\"\n";
    const std::string utf8Value = "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x8e\xae \\ \"quoted\"";
    PlayerPrefs::SetInt("languageIndex", 3);
    PlayerPrefs::SetInt("min", std::numeric_limits<int32_t>::min());
    PlayerPrefs::SetInt("max", std::numeric_limits<int32_t>::max());
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetFloat("huge", std::numeric_limits<float>::infinity());
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetString(utf8Key, utf8Value);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Save();
    EXPECT_TRUE(fs::exists(store()));
    EXPECT_FALSE(fs::exists(temp()));

    // Set after the save, so Reload must discard it: memory is replaced by the file, not merged
    // with it.
    PlayerPrefs::SetInt("unsaved", 1);
    PlayerPrefs::Reload();

    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_EQ(PlayerPrefs::GetInt("languageIndex", 0), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("max", 0), std::numeric_limits<int32_t>::max());
    // Exact equality is intended: the text form must keep enough digits to give back the same
    // float.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("huge", 0), std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan", 0)));
    EXPECT_EQ(PlayerPrefs::GetString(utf8Key, "default"), utf8Value);
    // A stored empty string counts as present and must not be mistaken for a missing key, which
    // would give the default.
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetString("missing", "default"), "default");
}

// Getters do not convert between types. The string "7" read as an int gives the default -1, not 7,
// and the int 5 read as a float gives -1.0, while HasKey stays true because it ignores the type.
TEST_F(PlayerPrefsTest, ReadingAnotherTypeGivesTheDefault) {
    PlayerPrefs::SetInt("int", 5);
    PlayerPrefs::SetFloat("float", 2.5f);
    PlayerPrefs::SetString("string", "7");
    PlayerPrefs::Save();
    PlayerPrefs::Reload();

    struct Case {
        const char* key;
        int32_t asInt;
        float asFloat;
        std::string asString;
    };
    const Case cases[] = {
        {"int", 5, -1.0f, "dflt"},
        {"float", -1, 2.5f, "dflt"},
        {"string", -1, -1.0f, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "dflt"), c.asString);
        EXPECT_TRUE(PlayerPrefs::HasKey(c.key));
    }
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllReachTheStoreOnSave) {
    PlayerPrefs::SetString("mossbrewaccountid", "enciphered");
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::Save();

    PlayerPrefs::DeleteKey("a");
    // Deleting an unknown key must neither fail nor disturb the others; b is checked after the
    // reload.
    PlayerPrefs::DeleteKey("never-set");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b", 0), 2);

    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("mossbrewaccountid"));
}

// Save is a write to the temporary file followed by a rename. Stopping between the two must leave
// the old store byte for byte as it was, with the new values only in the temporary file.
TEST_F(PlayerPrefsTest, CrashBeforeRenameLeavesTheOldStoreIntact) {
    PlayerPrefs::SetString("k", "old");
    PlayerPrefs::Save();
    const std::string before = ReadText(store());

    PlayerPrefs::SetString("k", "new");
    PlayerPrefs::SetInt("added", 1);
    PlayerPrefs::CrashNextSaveBeforeRenameForTesting();
    PlayerPrefs::Save();

    EXPECT_TRUE(fs::exists(temp())) << "the new contents were written beside the store";
    EXPECT_NE(ReadText(temp()).find("new"), std::string::npos);
    EXPECT_EQ(ReadText(store()), before);

    // The leftover temporary file must not count as damage: the reload reads the old store and
    // warns of nothing.
    LogCapture log;
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("k", ""), "old");
    EXPECT_FALSE(PlayerPrefs::HasKey("added"));
    EXPECT_EQ(log.Count(LogType::Warning), 0);

    // The seam is one-shot: the next save goes through and takes the leftover file's place.
    PlayerPrefs::SetString("k", "newer");
    PlayerPrefs::Save();
    EXPECT_FALSE(fs::exists(temp()));
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("k", ""), "newer");
}

// Each text fails at a different point: an empty file, a cut-off string, an array at the top, a
// quoted number under type int, 4294967296, which is 2^32 and too big for int32, an unknown type
// name, and an entry that is not an object.
TEST_F(PlayerPrefsTest, UnreadableStoreReadsEmptyWithOneWarningAndStaysUntilSave) {
    const std::string cases[] = {
        "",
        "{\"k\": {\"type\": \"string\", \"value\": \"trunc",
        "[1, 2]",
        "{\"k\": {\"type\": \"int\", \"value\": \"5\"}}",
        "{\"k\": {\"type\": \"int\", \"value\": 4294967296}}",
        "{\"k\": {\"type\": \"double\", \"value\": 1}}",
        "{\"k\": 5}",
    };
    for (const std::string& contents : cases) {
        SCOPED_TRACE(contents);
        WriteText(store(), contents);
        // Drops what the previous round loaded, so that the HasKey call below is the access that
        // reads the planted file.
        PlayerPrefs::ResetForTests();
        LogCapture log;

        EXPECT_FALSE(PlayerPrefs::HasKey("k"));
        EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
        PlayerPrefs::SetInt("fresh", 1);
        // Three calls have touched the store by now, yet it is loaded once and so warns once. The
        // second count rules out further warnings with other wording.
        EXPECT_EQ(log.Count(LogType::Warning, "PlayerPrefs: the store"), 1);
        EXPECT_EQ(log.Count(LogType::Warning), 1);
        EXPECT_EQ(ReadText(store()), contents) << "nothing is written before Save";

        PlayerPrefs::Save();
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("fresh", 0), 1);
        // Save replaced the damaged text with a valid store, so the reload adds no warning to the
        // count.
        EXPECT_EQ(log.Count(LogType::Warning), 1);
    }
}

// A directory in the store's place cannot be read as a file. The second read repeats the first to
// show that the failed load is remembered and not tried, or reported, again.
TEST_F(PlayerPrefsTest, StoreThatIsAFolderReadsEmptyWithOneWarning) {
    fs::create_directories(store());
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    EXPECT_EQ(log.Count(LogType::Warning, "not a regular file"), 1);
}

TEST_F(PlayerPrefsTest, WithoutAPersistentFolderValuesStayInMemory) {
    // Undoes the path that SetUp configured, and the PlayerPrefs reset then makes the store start
    // over without one.
    Engine::Application::ResetForTests();
    PlayerPrefs::ResetForTests();
    LogCapture log;
    PlayerPrefs::SetInt("k", 4);
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::GetInt("k", 0), 4);
    EXPECT_EQ(log.Count(LogType::Warning, "no persistent-data folder"), 1);
    // An empty folder joined with the file name would give a relative path, so this looks for a
    // stray store in the working directory.
    EXPECT_FALSE(fs::exists("PlayerPrefs.json"));
}

}  // namespace

namespace {

// One damaged store and what is expected of it: the keys still readable afterwards, a fragment of
// the single warning, and whether Save must first put the original file aside.
struct DamagedStoreCase {
    const char* name;
    std::string contents;
    std::vector<std::string> survivors;
    // True where the document as a whole cannot be parsed. With single bad entries the rest is
    // still loaded, and no copy is kept.
    bool keptAside;
    std::string warning;
};

// Raw JSON members without braces, so the cases can place them before or after a damaged part.
const std::string kAccount = R"("accountId": {"type": "string", "value": "enc-1"})";
const std::string kLanguage = R"("lang": {"type": "int", "value": 3})";

TEST_F(PlayerPrefsTest, ADamagedStoreLosesOnlyWhatCannotBeRead) {
    // The key in the first row is a JSON escape in the file, hence a real newline once parsed, and
    // the warning must show it escaped again. The deeply nested row has balanced brackets, so its
    // depth alone makes it unreadable.
    const std::vector<DamagedStoreCase> cases = {
        {"one bad entry among good ones",
         "{" + kAccount + R"(, "bad\nkey": {"type": "int"}, )" + kLanguage + "}",
         {"accountId", "lang"},
         false,
         R"(has a malformed entry "bad\nkey"; it is skipped)"},
        {"a value of the wrong type",
         "{" + kAccount + R"(, "volume": {"type": "float", "value": "loud"}, )" + kLanguage + "}",
         {"accountId", "lang"},
         false,
         R"(has a malformed entry "volume")"},
        {"truncated", "{" + kAccount + R"(, "lang": {"ty)", {}, true, "not valid JSON: syntax error at byte"},
        {"not JSON at all", "PlayerPrefs v1\naccountId=enc-1\n", {}, true, "not valid JSON"},
        {"nested too deep",
         "{" + kAccount + R"(, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         {},
         true,
         "nested deeper than 512 levels"},
    };
    for (const DamagedStoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder: a copy kept by an earlier case would make the check on
        // keptAside meaningless.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        WriteText(store(), c.contents);
        PlayerPrefs::ResetForTests();
        LogCapture log;

        // The first access loads the store, so the warning is expected already here, before Save.
        PlayerPrefs::SetString("new", "v");
        EXPECT_EQ(log.Count(LogType::Warning), 1);
        EXPECT_EQ(log.Count(LogType::Warning, c.warning), 1);
        for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find('\n'), std::string::npos);
        PlayerPrefs::Save();

        const fs::path kept = folder_ / "PlayerPrefs.json.unreadable";
        EXPECT_EQ(fs::exists(kept), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(ReadText(kept), c.contents);
            EXPECT_EQ(log.Count(LogType::Log, "PlayerPrefs: the unreadable store was kept as "), 1);
        }
        EXPECT_EQ(log.Count(LogType::Warning), 1) << "the save warns no more";
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetString("new", ""), "v");
        // Both keys are looked up in each case, so a store that could not be parsed must also be
        // shown to yield neither.
        for (const std::string& key : {std::string("accountId"), std::string("lang")}) {
            const bool survives = std::find(c.survivors.begin(), c.survivors.end(), key) != c.survivors.end();
            EXPECT_EQ(PlayerPrefs::HasKey(key), survives) << key;
        }
        if (!c.survivors.empty()) {
            EXPECT_EQ(PlayerPrefs::GetString("accountId", ""), "enc-1");
            EXPECT_EQ(PlayerPrefs::GetInt("lang", 0), 3);
        }
    }
}

// Kept copies get numbered names: the first takes ".unreadable", the next ".unreadable.1", and so
// on, so a second damaged store cannot destroy the first.
TEST_F(PlayerPrefsTest, AKeptStoreIsNeverOverwritten) {
    const std::string first = "first damaged store";
    const std::string second = "{\"second\": ";
    WriteText(store(), first);
    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::Save();
    PlayerPrefs::Save();  // The store is readable now: nothing more is kept.

    WriteText(store(), second);
    PlayerPrefs::Reload();
    PlayerPrefs::SetInt("k", 2);
    PlayerPrefs::Save();

    EXPECT_EQ(ReadText(folder_ / "PlayerPrefs.json.unreadable"), first);
    EXPECT_EQ(ReadText(folder_ / "PlayerPrefs.json.unreadable.1"), second);
    // Had the repeated Save kept a copy as well, that copy would have taken ".1" and pushed the
    // second store to ".2".
    EXPECT_FALSE(fs::exists(folder_ / "PlayerPrefs.json.unreadable.2"));
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("k", 0), 2);
}

}  // namespace
