/*
 * Checks how the localization picks a language, looks up a key and fills a format string. A test
 * installs a loader or registers a table, optionally stores a language name in PlayerPrefs, and
 * then makes a lookup, which is what triggers the choice of language. The results are read back
 * through the returned text, the selected language, the names the loader was asked for and the
 * captured log. The selection, the loader and the preference are reached through static calls, so
 * cases that share one test must reset them in between.
 */
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/UIKit/Localization.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Engine::LogType;
using Args = std::vector<Engine::FormatArg>;
using UIKitTesting::UIKitTestBase;

class LocalizationTest : public UIKitTestBase {
protected:
    // Serves the texts of two languages and records which names the kit asked to load.
    void ServeLanguages() {
        // The lambda writes to the fixture through `this`, so it may be called only while the
        // fixture is alive. Returning nullopt stands for a language that has no data.
        Localization::loadFunction() = [this](const std::string& name) -> std::optional<std::string> {
            loaded.push_back(name);
            // One entry per line, with the key and text parted by " = ". The three bytes are the
            // UTF-8 form of one Chinese character, the one the tests expect for "Yes".
            if (name == "ChineseSimplified") return std::string("Yes = \xe6\x98\xaf\nLevel = Lv {0}\n");
            if (name == "English") return std::string("Yes = Yes\nLevel = Level {0}\n");
            return std::nullopt;
        };
    }

    // Holds the names in the order they were asked, so a comparison also shows that no further
    // load was made.
    std::vector<std::string> loaded;
};

TEST_F(LocalizationTest, WithNoStoredLanguageTheFirstLookupLoadsSimplifiedChinese) {
    ServeLanguages();
    EXPECT_EQ(Localization::Get("Yes"), "\xe6\x98\xaf");
    EXPECT_EQ(loaded, (std::vector<std::string>{"ChineseSimplified"}));
    EXPECT_EQ(Localization::language(), "ChineseSimplified");
    // Selecting by look-up does not write the preference.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("Language"));
}

TEST_F(LocalizationTest, AKnownStoredLanguageIsUsed) {
    ServeLanguages();
    Engine::PlayerPrefs::SetString("Language", "English");
    EXPECT_EQ(Localization::Get("Yes"), "Yes");
    EXPECT_EQ(loaded, (std::vector<std::string>{"English"}));
}

TEST_F(LocalizationTest, AStoredLanguageThatIsNotKnownIsNotUsed) {
    struct Case {
        // `stored` goes into the preference as it is, `loaded` lists the names the loader should
        // be asked for, and `logged` is the name as the warning prints it. They differ for
        // "Eng\nlish", whose newline is logged as a backslash and an n.
        const char* name;
        std::string stored;
        std::vector<std::string> loaded;
        std::string logged;
    };
    // One character repeated 65 times; a name of this length is turned down before the loader is
    // asked.
    const std::string longName(65, 'a');
    const Case cases[] = {
        {"a name without data", "Klingon", {"Klingon", "ChineseSimplified"}, "Klingon"},
        {"a path", "../../secret", {"ChineseSimplified"}, "../../secret"},
        {"control bytes", "Eng\nlish", {"ChineseSimplified"}, "Eng\\nlish"},
        {"too long", longName, {"ChineseSimplified"}, longName},
        {"empty", "", {"ChineseSimplified"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left ChineseSimplified selected, so the selection has to go before a
        // new stored name can be tried. The loader is installed again after the reset, and the log
        // and the list are emptied so that the counts below belong to this case alone.
        Localization::ResetForTests();
        log.Clear();
        loaded.clear();
        ServeLanguages();
        Engine::PlayerPrefs::SetString("Language", c.stored);
        EXPECT_EQ(Localization::Get("Yes"), "\xe6\x98\xaf");
        EXPECT_EQ(Localization::language(), "ChineseSimplified");
        // Only "Klingon" reaches the loader, which has no data for it, and the default follows.
        // The path, the control bytes, the long name and the empty one go straight to the default.
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(log.Count(LogType::Warning, "Localization: the stored language '" + c.logged +
                                                  "' is not known; using ChineseSimplified"),
                  1);
        // The stored value is left for whoever wrote it.
        EXPECT_EQ(Engine::PlayerPrefs::GetString("Language"), c.stored);
    }
}

TEST_F(LocalizationTest, ARegisteredLanguageIsKnownWithoutALoader) {
    // Set does more than register the table: it also writes the name to the preference, as the
    // next line shows.
    Localization::Set("Pirate Speak", {{"Yes", "Aye"}});
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Language"), "Pirate Speak");
    // An empty name forgets the selection and the preference.
    EXPECT_TRUE(Localization::SetLanguage(""));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("Language"));
    // Registered data makes a stored name known, even one that is not a plain name.
    Engine::PlayerPrefs::SetString("Language", "Pirate Speak");
    // No loader was installed in this test, so "Aye" can come only from the table registered at
    // the top, which outlived the cleared selection.
    EXPECT_EQ(Localization::Get("Yes"), "Aye");
    EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST_F(LocalizationTest, NoDataIsAnErrorNamingTheKey) {
    EXPECT_EQ(Localization::Get_Localize_Str("Yes", true), std::nullopt);
    EXPECT_EQ(log.Count(LogType::Error, "No localization data present ->Get_Localize_Str(Yes)"), 1);
    // An empty key also gives nullopt but logs nothing, so the error count stays at the 1 from the
    // call above.
    EXPECT_EQ(Localization::Get_Localize_Str("", true), std::nullopt);
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(LocalizationTest, GetNeverWarnsForAMissingKeyButTheLookupCan) {
    ServeLanguages();
    EXPECT_EQ(Localization::Get("Missing", true, true), "Missing");
    EXPECT_EQ(log.Count(LogType::Warning), 0);
    // The same key that Get passed over in silence is reported here, so the earlier miss did not
    // use up the warning. Both calls hand back the key itself.
    EXPECT_EQ(Localization::Get_Localize_Str("Missing", true), "Missing");
    EXPECT_EQ(
        log.Count(LogType::Warning, "Localization key not found: 'Missing' for language ChineseSimplified"),
        1);
}

TEST_F(LocalizationTest, FormatFillsTheTextOrLogsTheErrorAndReturnsTheKey) {
    Localization::Set("English", {{"one", "Level {0}"},
                                  {"bad", "{1}"},
                                  {"two", "{0}/{1}"},
                                  {"three", "{0}-{1}-{2}"},
                                  {"brace", "open {"},
                                  {"plain", "no items"}});
    struct Case {
        const char* name;
        std::string result;
        std::string expected;
        std::string error;
    };
    // The Format calls run while this array is built, so their errors are already in the log when
    // the loop starts; the loop only compares. The number in an error is the count of arguments
    // given: "{1}" with the single argument 5 has no index 1, which logs "string.Format(1): bad"
    // and returns the key. With the four arguments 1, 2, 3, 4 the same text gives "2".
    const Case cases[] = {
        {"one argument", Localization::Format("one", 5, true), "Level 5", ""},
        {"index past the argument", Localization::Format("bad", 5, true), "bad", "string.Format(1): bad"},
        {"two arguments", Localization::Format("two", 1, "b", false), "1/b", ""},
        {"two, one short", Localization::Format("three", 1, 2, false), "three", "string.Format(2): three"},
        {"three arguments", Localization::Format("three", 1, 2.5, true, false), "1-2.5-True", ""},
        {"three, malformed", Localization::Format("brace", 1, 2, 3, false), "brace",
         "string.Format(3): brace"},
        {"params", Localization::Format("three", true, Args{"a", "b", "c"}), "a-b-c", ""},
        {"params, too few", Localization::Format("two", true, Args{"a"}), "two", "string.Format(1): two"},
        {"params, none", Localization::Format("one", false, Args{}), "one", "string.Format(0): one"},
        {"params, four", Localization::Format("bad", false, Args{1, 2, 3, 4}), "2", ""},
        {"extra arguments are fine", Localization::Format("plain", 9, false), "no items", ""},
        {"a missing key formats itself", Localization::Format("Level {0}", 7, false), "Level 7", ""},
    };
    // Counts the cases that expect an error. The total is compared after the loop, so an error
    // logged by a case that expects none would show up there.
    int errors = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
        if (!c.error.empty()) {
            ++errors;
            EXPECT_EQ(log.Count(LogType::Error, c.error), 1);
        }
    }
    EXPECT_EQ(log.Count(LogType::Error), errors);
}

TEST_F(LocalizationTest, FormatWithoutDataReturnsTheKey) {
    // Two errors come from one call: first the lookup finds no data, then the formatting fails for
    // want of a text.
    EXPECT_EQ(Localization::Format("k", 5, true), "k");
    EXPECT_EQ(log.Count(LogType::Error, "No localization data present ->Get_Localize_Str(k)"), 1);
    EXPECT_EQ(log.Count(LogType::Error, "string.Format(1): k"), 1);
}

TEST_F(LocalizationTest, AKeyQuotedInALogLineIsEscaped) {
    Localization::Set("English", {{"bad", "{1}"}});
    // The key is missing, so it serves as its own format string and fails because index 1 is past
    // the one argument. The returned key keeps its real newline; only the log line has it escaped.
    EXPECT_EQ(Localization::Format("bad\n{1}", 1, false), "bad\n{1}");
    EXPECT_EQ(log.Count(LogType::Error, "string.Format(1): bad\\n{1}"), 1);
}

}  // namespace
