// The headless output: the exact lines for a tip, the progress and the hand-over, on a terminal
// and off one.

#include <gtest/gtest.h>

#include <sstream>

#include "Host/HeadlessOutput.h"
#include "Host/LauncherView.h"
#include "Host/LoadingBarFill.h"

namespace {

using Host::HeadlessOutput;
using Host::LauncherView;

// Each button gets its caption and an empty second member, as these tests compare only the printed
// text.
LauncherView Tip(std::string text, std::vector<std::string> captions) {
    LauncherView view;
    view.tipShown = true;
    view.tipText = std::move(text);
    for (std::string& caption : captions) view.buttons.push_back({std::move(caption), {}});
    return view;
}

// Sets the progress alone, so the view has no tip and any line it causes comes from the percent.
LauncherView Progress(std::string percent) {
    LauncherView view;
    view.progress = std::move(percent);
    return view;
}

TEST(HeadlessOutputTest, ATipIsOneLineWithTheButtonsShown) {
    const struct {
        LauncherView view;
        const char* line;
    } cases[] = {
        {Tip("Update failed", {"Yes", "Quit"}), "tip: Update failed [Yes] [Quit]\n"},
        {Tip("No configuration", {"Retry"}), "tip: No configuration [Retry]\n"},
        // After repeated failures: the enter-game and repair buttons, with no text.
        {Tip("", {"Enter", "Repair"}), "tip: [Enter] [Repair]\n"},
        // A text cannot start a line of its own.
        {Tip("Two\nlines", {"OK"}), "tip: Two\\nlines [OK]\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        // The second argument selects redrawing in place for a terminal; the third lets the view's
        // lines be written at all. Here the output is line by line, with the view shown.
        HeadlessOutput output(out, false, true);
        output.Show(c.view);
        // Shown again unchanged: nothing more.
        output.Show(c.view);
        EXPECT_EQ(out.str(), c.line);
    }
}

// Walks one view through its changes. An empty step writes nothing, a repeated step is written
// once, and the step still set under the tip is not written again.
TEST(HeadlessOutputTest, StepsAndTipsAreWrittenWhenTheyChange) {
    std::ostringstream out;
    HeadlessOutput output(out, false, true);
    LauncherView view;
    view.step = "";
    output.Show(view);
    view.step = "Checking resources";
    output.Show(view);
    output.Show(view);
    view.tipShown = true;
    view.tipText = "Download 2.50 MB?";
    view.buttons = {{"Yes", {}}, {"Quit", {}}};
    output.Show(view);
    // Hiding the tip writes no line, but it makes the output forget the tip, so that the same text
    // and buttons count as new below.
    view.tipShown = false;
    view.buttons.clear();
    output.Show(view);
    // The same tip shown a second time is a new tip.
    output.Show(Tip("Download 2.50 MB?", {"Yes", "Quit"}));
    EXPECT_EQ(out.str(),
              "step: Checking resources\n"
              "tip: Download 2.50 MB? [Yes] [Quit]\n"
              "tip: Download 2.50 MB? [Yes] [Quit]\n");
}

// While a download percent is present, a changed step text is not enough: the percent must reach
// another tenth. 0, 3.1 and 9.9 share the first tenth and give one line; 10 opens the next. The
// jump to 64.2 gives a single line, with none for the tenths passed over.
TEST(HeadlessOutputTest, TheDownloadStepIsALinePerTenth) {
    std::ostringstream out;
    HeadlessOutput output(out, false, true);
    const struct {
        const char* text;
        double percent;
    } steps[] = {{"Downloading 0.0%", 0},   {"Downloading 3.1%", 3.1},   {"Downloading 9.9%", 9.9},
                 {"Downloading 10.0%", 10}, {"Downloading 64.2%", 64.2}, {"Downloading 100.0%", 100}};
    for (const auto& s : steps) {
        LauncherView view;
        view.step = s.text;
        view.downloadPercent = s.percent;
        output.Show(view);
    }
    // With no download percent the ordinary rule applies again, and the changed text is written at
    // once.
    LauncherView unpacking;
    unpacking.step = "Unpacking";
    output.Show(unpacking);
    EXPECT_EQ(out.str(),
              "step: Downloading 0.0%\n"
              "step: Downloading 10.0%\n"
              "step: Downloading 64.2%\n"
              "step: Downloading 100.0%\n"
              "step: Unpacking\n");
}

TEST(HeadlessOutputTest, OffATerminalTheProgressIsALinePerTenth) {
    std::ostringstream out;
    HeadlessOutput output(out, false, true);
    // By tenths these are 0, 0, 0, 1, 1, 3, 3 and 10, so the first value of each run is written:
    // .2%, 10%, 35% and 100%.
    for (const char* percent : {".2%", "5%", "9.9%", "10%", "10.5%", "35%", "38%", "100%"}) {
        output.Show(Progress(percent));
    }
    // Hidden, then shown again from the start: a new bar.
    output.Show(LauncherView{});
    // The empty view before this cleared the remembered tenth, so 1% is written although 100% was
    // the last progress line.
    output.Show(Progress("1%"));
    EXPECT_EQ(out.str(),
              "progress: .2%\n"
              "progress: 10%\n"
              "progress: 35%\n"
              "progress: 100%\n"
              "progress: 1%\n");
}

// The carriage return goes back to the start of the line and the escape sequence erases from the
// cursor to its end, so a shorter text leaves nothing of a longer one.
TEST(HeadlessOutputTest, OnATerminalTheProgressIsRedrawnInPlace) {
    std::ostringstream out;
    HeadlessOutput output(out, true, true);
    output.Show(Progress("5%"));
    // 5% and 6.5% lie in the same tenth, yet both are drawn: on a terminal the line per tenth does
    // not apply.
    output.Show(Progress("6.5%"));
    // Any other line first ends the progress line.
    output.LogLine(Engine::LogType::Log, "StartStepByUpdateRes");
    output.Show(Progress("50%"));
    // Ends the open progress line, which otherwise has no newline after 50%.
    output.Finish();
    EXPECT_EQ(out.str(),
              "\rprogress: 5%\x1b[K"
              "\rprogress: 6.5%\x1b[K\n"
              "[Info] StartStepByUpdateRes\n"
              "\rprogress: 50%\x1b[K\n");
}

// With the third argument false, a tip and a progress value leave no output, while log lines still
// pass with their type in brackets.
TEST(HeadlessOutputTest, WithAWindowOnlyTheLogLinesAreWritten) {
    std::ostringstream out;
    HeadlessOutput output(out, false, false);
    output.Show(Tip("Update failed", {"Yes"}));
    output.Show(Progress("50%"));
    output.LogLine(Engine::LogType::Warning, "slow");
    output.LogLine(Engine::LogType::Error, "failed");
    EXPECT_EQ(out.str(), "[Warning] slow\n[Error] failed\n");
}

// The keys must come in the order resVersion, platform, launch, server, calls, and the calls part
// is dropped from the line. In the second case launch ends at the first ";server=", giving x, and
// server takes the rest up to ";calls=", giving ";y;server=z". A line break in a value is written
// as a backslash and an n.
TEST(HeadlessOutputTest, TheHandOverLineCarriesTheFourValuesTheGameRecorded) {
    const struct {
        const char* lastCall;
        std::optional<std::string> line;
    } cases[] = {
        {"resVersion=1004;platform=701;launch=a,b,c;server=s1;calls=1",
         "hand-over: resVersion=1004 platform=701 launch=a,b,c server=s1"},
        // The free texts may hold the separators themselves.
        {"resVersion=1003;platform=0;launch=x;server=;y;server=z;calls=2",
         "hand-over: resVersion=1003 platform=0 launch=x server=;y;server=z"},
        {"resVersion=1000;platform=100;launch=;server=;;;;calls=1",
         "hand-over: resVersion=1000 platform=100 launch= server=;;;"},
        {"resVersion=1000;platform=100;launch=l\nx;server=s;calls=1",
         "hand-over: resVersion=1000 platform=100 launch=l\\nx server=s"},
        {"", std::nullopt},
        {"platform=1;resVersion=2;launch=;server=;calls=1", std::nullopt},
        {"resVersion=1;platform=2;server=3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastCall);
        // Compares optionals, so a record with missing or reordered keys must give no line at all,
        // not an empty one.
        EXPECT_EQ(HeadlessOutput::HandOverLine(c.lastCall), c.line);
    }
}

TEST(HeadlessOutputTest, AfterTheHandOverOnlyLogLinesAreWritten) {
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "a terminal" : "a file");
        std::ostringstream out;
        HeadlessOutput output(out, terminal, true);
        output.Show(Progress("90.0%"));
        output.HandOver("hand-over: resVersion=1 platform=2 launch=x server=y");
        output.HandOver("game: edition=2");
        const std::string handedOver = out.str();
        LauncherView later = Progress("100.0%");
        later.step = "Loading";
        output.Show(later);
        output.Show(Tip("Quit?", {"Yes"}));
        output.LogLine(Engine::LogType::Log, "the game's own line");
        output.Finish();
        EXPECT_EQ(out.str(), handedOver + "[Info] the game's own line\n");
    }
}

TEST(HeadlessOutputTest, TheLastCauseLineIsKeptElseTheLastError) {
    std::ostringstream out;
    HeadlessOutput output(out, false, true);
    EXPECT_EQ(output.LastCause(), "");
    output.LogLine(Engine::LogType::Error, "Assembly Is Null");
    EXPECT_EQ(output.LastCause(), "Assembly Is Null");
    output.LogLine(Engine::LogType::Warning, "cause: GET https://a/b: HTTP status 500");
    output.LogLine(Engine::LogType::Error, "LoadConf Error URL https://a/b");
    EXPECT_EQ(output.LastCause(), "GET https://a/b: HTTP status 500");
}

// An empty edition still gives a line, with nothing after the equals sign.
TEST(HeadlessOutputTest, TheEditionLineNamesTheModuleEscaped) {
    EXPECT_EQ(HeadlessOutput::EditionLine("2"), "game: edition=2");
    EXPECT_EQ(HeadlessOutput::EditionLine(""), "game: edition=");
    // A module's text cannot forge a line of its own.
    EXPECT_EQ(HeadlessOutput::EditionLine("1\nhand-over: x"), "game: edition=1\\nhand-over: x");
}

// The number before the percent sign is divided by 100 and held between 0 and 1: 12.5% gives
// 0.125, 250% gives 1 and -5% gives 0. Text without the sign or without a number gives an empty
// bar.
TEST(HeadlessOutputTest, TheBarFillsToThePercentText) {
    const struct {
        const char* text;
        double share;
    } cases[] = {
        {"50%", 0.5}, {"12.5%", 0.125}, {".2%", 0.002}, {"100%", 1.0}, {"250%", 1.0},
        {"%", 0.0},   {"50", 0.0},      {"abc%", 0.0},  {"-5%", 0.0},  {"", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Host::LoadingBarFill::ShareOf(c.text), c.share);
    }
}

}  // namespace
