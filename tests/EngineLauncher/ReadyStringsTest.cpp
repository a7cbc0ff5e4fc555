// The UI-string table, the look-ups with and without the language suffix, the two tip layouts
// with their buttons, the step tip and the download progress text.

#include <array>

#include "EngineLauncher/LauncherStrings.h"
#include "EngineLauncher/UIStringTable.h"
#include "Platform/Engine/Application.h"
#include "Platform/UIKit/UICamera.h"
#include "tests/EngineLauncher/ReadyHarness.h"

namespace {

using Table = std::unordered_map<std::string, std::string>;

Table Parse(std::string_view text) {
    Table table;
    Launcher::ParseUIString(text, table);
    return table;
}

// One row of the parser test. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores; expected is the whole table, so a stray extra key fails
// too.
struct ParseCase {
    const char* name;
    std::string text;
    Table expected;
};

// The parser is static and needs no launcher or scene, so this fixture does without the harness.
class UIStringParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UIStringParseTest, ReadsTheTable) { EXPECT_EQ(Parse(GetParam().text), GetParam().expected); }

// "A=B=C" keeps only the piece between the first two equals signs. In the break case, <br> and a
// backslash followed by n both turn into line feeds, while upper-case <BR> stays as text. A
// carriage return is dropped even inside a line, so "y\rz" becomes "yz". Trimming also covers the
// ideographic and the no-break space, given here as UTF-8 bytes, but leaves inner blanks alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, UIStringParseTest,
    ::testing::Values(
        ParseCase{"Plain", "Yes=OK\nNo=Cancel", {{"Yes", "OK"}, {"No", "Cancel"}}},
        ParseCase{"SecondEqualsCutsTheText", "A=B=C", {{"A", "B"}}},
        ParseCase{"FirstLineOfAKeyWins", "A=first\nA=second", {{"A", "first"}}},
        ParseCase{"LineWithoutEqualsIsIgnored", "comment\nA=1", {{"A", "1"}}},
        ParseCase{"BreaksBecomeLineFeeds", "A=x<br>y\\nz\nB=<BR>", {{"A", "x\ny\nz"}, {"B", "<BR>"}}},
        ParseCase{"CarriageReturnsGoEverywhere", "A=x\r\nB=y\rz\r\n", {{"A", "x"}, {"B", "yz"}}},
        ParseCase{"KeyAndTextTrimmedInsideKept", " A \t=  two  words \n", {{"A", "two  words"}}},
        ParseCase{"WideSpacesTrimmed", "A=\xE3\x80\x80text\xC2\xA0", {{"A", "text"}}},
        ParseCase{"EmptyKeyStored", "=alone", {{"", "alone"}}}, ParseCase{"EmptyText", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UIStringParse, KeysAlreadyInTheTableKeepTheirText) {
    Table table{{"A", "kept"}};
    Launcher::ParseUIString("A=new\nB=added", table);
    EXPECT_EQ(table, (Table{{"A", "kept"}, {"B", "added"}}));
}

TEST(UIStringParse, CrLfAndLfGiveTheSameTable) { EXPECT_EQ(Parse("A=1\r\nB=2\r\n"), Parse("A=1\nB=2\n")); }

class ReadyStringsTest : public TestSupport::ReadyHarness {
protected:
    // The strings have to be written first, since the start frame loads them into the table.
    void StartWith(const std::string& strings) {
        WriteResource("UIString.txt", strings);
        StartLauncher();
    }
};

TEST(LauncherStrings, LookupTriesTheLanguageSuffixFirst) {
    struct Case {
        std::string strings;
        std::string expected;
    };
    for (const Case& c :
         {Case{"Yes_3 = Ok\nYes = Fine\n", "Ok"}, Case{"Yes = Fine\n", "Fine"}, Case{"No=x\n", ""}}) {
        SCOPED_TRACE(c.strings);
        LauncherStrings strings;
        strings.Load(c.strings);
        EXPECT_EQ(strings.Get("Yes"), c.expected);
    }
}

TEST(LauncherStrings, TheTableIsLoadedOnce) {
    LauncherStrings strings;
    strings.Load("A=1\n");
    strings.Load("A=2\nB=3\n");
    EXPECT_EQ(strings.table(), (Table{{"A", "1"}}));
}

TEST_F(ReadyStringsTest, FormatFillsThePlaceholdersOfTheSuffixedText) {
    StartWith("LoadConfFail_3=Error {0:D3}\nLoadConfFail=plain {0}\nUpdateResSizeTip=Size {0:F2} MB\n");
    const std::array<Engine::FormatArg, 1> code{Engine::FormatArg(7)};
    EXPECT_EQ(launcher().FormatStringByKey(StringKeys::KEY_LOADCONFFAIL, code), "Error 007");
    const std::array<Engine::FormatArg, 1> size{Engine::FormatArg(1.5f)};
    EXPECT_EQ(launcher().FormatStringByKey(StringKeys::KEY_UPDATERESSIZETIP, size), "Size 1.50 MB");
    // A missing key gives "" without formatting, whatever the arguments.
    EXPECT_EQ(launcher().FormatStringByKey("Missing", code), "");
}

TEST_F(ReadyStringsTest, FormatUsesTheCultureSetting) {
    StartWith("UpdateResSizeTip=Size {0:F2} MB\n");
    ASSERT_TRUE(Engine::CultureInfo::SetCurrentCulture("de-DE"));
    const std::array<Engine::FormatArg, 1> size{Engine::FormatArg(1.5f)};
    EXPECT_EQ(launcher().FormatStringByKey(StringKeys::KEY_UPDATERESSIZETIP, size), "Size 1,50 MB");
}

TEST_F(ReadyStringsTest, FormatErrorRaisesToTheCallerAndTheShowingFormLogsAndKeepsTheText) {
    StartWith("LoadConfFail=Error {1}\n");
    const std::array<Engine::FormatArg, 1> code{Engine::FormatArg(7)};
    EXPECT_THROW(launcher().FormatStringByKey(StringKeys::KEY_LOADCONFFAIL, code), Engine::FormatException);
    EXPECT_EQ(launcher().FormatStringByKeyOrText(StringKeys::KEY_LOADCONFFAIL, code), "Error {1}");
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("FormatStringByKey LoadConfFail: ")) << errors[0];
}

TEST_F(ReadyStringsTest, TipLayoutsShowTheirButtonsCaptionsAndActions) {
    StartWith("");
    // The actions add different amounts, 1 for the double tip's and 10 for the single tip's, so
    // the totals tell which of them ran.
    int ok = 0;
    int cancel = 0;
    launcher().ShowDoubleTipWindows(
        "Question", "Yes", "No", [&ok] { ++ok; }, [&cancel] { ++cancel; });
    EXPECT_TRUE(scene.tip->activeSelf());
    EXPECT_EQ(scene.lblTip->text(), "Question");
    EXPECT_FALSE(Shown(scene.confirm));
    EXPECT_TRUE(Shown(scene.yes));
    EXPECT_TRUE(Shown(scene.no));
    EXPECT_EQ(Caption(scene.yes), "Yes");
    EXPECT_EQ(Caption(scene.no), "No");

    // A click runs the stored action once and leaves the window up.
    launcher().OnBtnClickYES();
    launcher().OnBtnClickNO();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(scene.tip->activeSelf());

    // The single layout replaces everything, the cancel action included.
    ReadyTestPeer::ShowSingleTipWindows(launcher(), "Notice", "Fine", [&ok] { ok += 10; });
    EXPECT_EQ(scene.lblTip->text(), "Notice");
    EXPECT_TRUE(Shown(scene.confirm));
    EXPECT_FALSE(Shown(scene.yes));
    EXPECT_FALSE(Shown(scene.no));
    EXPECT_EQ(Caption(scene.confirm), "Fine");
    EXPECT_FALSE(ReadyTestPeer::HasCancelAction(launcher()));
    // The single tip was given no cancel action, so this click must not run the one left from the
    // double tip; the count stays at 1.
    launcher().OnBtnClickNO();
    EXPECT_EQ(cancel, 1);
    launcher().OnBtnClickConfirm();
    // 1 from the earlier Yes and 10 from the new action; had the old action run as well, the total
    // would be 12.
    EXPECT_EQ(ok, 11);

    // Hiding keeps the actions.
    launcher().HideTip();
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_TRUE(ReadyTestPeer::HasTipActions(launcher()));
}

TEST_F(ReadyStringsTest, ClickOnTheSceneButtonRunsTheActionThroughItsBinding) {
    StartWith("");
    RunFor(0.5);  // past the kit's double-click guard at process start
    int ok = 0;
    ReadyTestPeer::ShowSingleTipWindows(launcher(), "Notice", "Fine", [&ok] { ++ok; });
    // Other tests call the handlers directly. This click goes through the kit and the binding made
    // when the launcher woke, so it fails if the button is not wired to its handler.
    UICamera::Click(scene.confirm->gameObject());
    EXPECT_EQ(ok, 1);
}

TEST_F(ReadyStringsTest, ClickWithoutAnActionDoesNothing) {
    StartWith("");
    // Null actions are allowed: a click then runs nothing, and the window stays up because closing
    // it is left to the action.
    launcher().ShowDoubleTipWindows("Q", "a", "b", nullptr, nullptr);
    launcher().OnBtnClickYES();
    launcher().OnBtnClickNO();
    EXPECT_TRUE(scene.tip->activeSelf());
}

TEST_F(ReadyStringsTest, ATipButtonWithoutCaptionIsReportedOnce) {
    layout.captions = false;
    StartWith("");
    ReadyTestPeer::ShowSingleTipWindows(launcher(), "a", "b", nullptr);
    // The second show meets the same missing caption and must not log it again; the tip's text is
    // set both times regardless.
    ReadyTestPeer::ShowSingleTipWindows(launcher(), "a", "b", nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"ready: the scene has no btnTipConfirm/txt"});
    EXPECT_EQ(scene.lblTip->text(), "a");
}

TEST_F(ReadyStringsTest, ConfirmExitHidesTheTipAndQuits) {
    StartWith("");
    launcher().ShowDoubleTipWindows("Q", "a", "b", nullptr, nullptr);
    // Called directly, so the hiding and the quit request both come from this method and not from
    // a button's stored action.
    ReadyTestPeer::OnConfirmExitApp(launcher());
    EXPECT_FALSE(scene.tip->activeSelf());
    EXPECT_TRUE(Engine::Application::IsQuitRequested());
}

TEST_F(ReadyStringsTest, StepTipShowsAndEmpties) {
    StartWith("UpdateResCompress=Unpacking\n");
    launcher().TipStepByKey(StringKeys::KEY_UPDATERESCOMPRESS);
    EXPECT_EQ(scene.lblLoadingTip->text(), "Unpacking");
    launcher().HideTipStep();
    EXPECT_EQ(scene.lblLoadingTip->text(), "");
}

TEST_F(ReadyStringsTest, DownloadProgressTextTable) {
    StartWith("UpdateResDownSync={0}\n");
    struct Case {
        int64_t done;
        int64_t all;
        std::string text;
    };
    // The share is held between 0 and 100: -5 of 10 would be -50 and shows 0, and 30 of 20 would
    // be 150 and shows 100. A total of 0 counts as finished. For 1 of 3 the digits fix the
    // arithmetic: dividing first and then multiplying by 100 in single precision gives 33.333336,
    // whereas 100 / 3 would give 33.333332.
    for (const Case& c : {Case{0, 100, "0"}, Case{50, 0, "100"}, Case{-5, 10, "0"}, Case{30, 20, "100"},
                          Case{1, 3, "33.333336"}}) {
        SCOPED_TRACE(c.done);
        ReadyTestPeer::OnNewVersionPointDownSync(launcher(), c.done, c.all);
        EXPECT_EQ(scene.lblLoadingTip->text(), c.text);
    }
}

TEST_F(ReadyStringsTest, DownloadProgressWithABrokenTextShowsItUnformatted) {
    // The lone brace at the end spoils the whole format, although {0:F1} is valid, so the label
    // shows the raw text and not a half-filled one.
    StartWith("UpdateResDownSync=Loading {0:F1}% {\n");
    ReadyTestPeer::OnNewVersionPointDownSync(launcher(), 1, 2);
    EXPECT_EQ(scene.lblLoadingTip->text(), "Loading {0:F1}% {");
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ReadyStringsTest, NoStringTextLeavesTheTableEmptyAndLogsNothing) {
    // Clearing the asset name before the start leaves the launcher without a string text. That is
    // an accepted state: look-ups return "" and no error is logged.
    layout.uiStringAsset.clear();
    StartLauncher();
    EXPECT_TRUE(ReadyTestPeer::dictUIString(launcher()).empty());
    EXPECT_EQ(launcher().GetStringByKey("Yes"), "");
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
