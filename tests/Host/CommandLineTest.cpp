// The command line: every option, and the exact reason for a line that cannot be run.

#include <gtest/gtest.h>

#include "Host/CommandLine.h"

namespace {

using Host::CommandLine;

// Wraps the parser so that cases can be written as brace lists. With problem left null, a failed
// parse shows only as an empty optional.
std::optional<CommandLine> Parse(std::vector<std::string> args, std::string* problem = nullptr) {
    return CommandLine::Parse(args, problem);
}

TEST(CommandLineTest, EveryOptionIsRead) {
    std::optional<CommandLine> line = Parse({"--settings", "my.json", "--headless", "--auto", "--screenshot",
                                             "end.png", "--screenshot-on", "tip=tip.png", "--screenshot-on",
                                             "download-50=half.png", "--screenshot-on", "hand-over=a=b.png"});
    // ASSERT rather than EXPECT, because the lines below dereference the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(line);
    EXPECT_EQ(line->settingsFile, "my.json");
    EXPECT_TRUE(line->headless);
    EXPECT_TRUE(line->autoAnswer);
    EXPECT_EQ(line->screenshot, "end.png");
    // The repeated option adds up in the order given. Each value is split at its first equals
    // sign, so "hand-over=a=b.png" gives the event "hand-over" and the file "a=b.png".
    EXPECT_EQ(line->screenshotOn,
              (std::vector<CommandLine::ScreenshotOn>{
                  {"tip", "tip.png"}, {"download-50", "half.png"}, {"hand-over", "a=b.png"}}));
    EXPECT_FALSE(line->demo);
}

TEST(CommandLineTest, NothingGivenIsAWindowedRunWithTheDefaultSettings) {
    std::optional<CommandLine> line = Parse({});
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->settingsFile);
    EXPECT_FALSE(line->headless);
    EXPECT_FALSE(line->autoAnswer);
    EXPECT_FALSE(line->screenshot);
    EXPECT_TRUE(line->screenshotOn.empty());
}

// Every variant must set its own flag and the general demo flag too, so code that checks only demo
// covers them all. For "--demo" both checks read the same field.
TEST(CommandLineTest, EachDemoVariantIsADemo) {
    const struct {
        const char* option;
        // A pointer to member lets one loop check a different field for each option.
        bool CommandLine::*flag;
    } cases[] = {
        {"--demo", &CommandLine::demo},
        {"--demo-maintenance", &CommandLine::demoMaintenance},
        {"--demo-notice", &CommandLine::demoNotice},
        {"--demo-forced-update", &CommandLine::demoForcedUpdate},
        {"--demo-failing-host", &CommandLine::demoFailingHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        std::optional<CommandLine> line = Parse({c.option});
        ASSERT_TRUE(line);
        EXPECT_TRUE((*line).*c.flag);
        EXPECT_TRUE(line->demo);
    }
}

// An empty value counts as missing, both after "--settings" and after the equals sign in "tip=". A
// bare word is reported as an unknown option, and "download-40" is well formed but fails because
// its event is not in the accepted list.
TEST(CommandLineTest, ALineThatCannotBeRunNamesWhy) {
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{"--window"}, "unknown option --window"},
        {{"settings.json"}, "unknown option settings.json"},
        {{"--settings"}, "--settings needs a value"},
        {{"--settings", ""}, "--settings needs a value"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot-on", "tip"}, "--screenshot-on needs EVENT=FILE"},
        {{"--screenshot-on", "tip="}, "--screenshot-on needs EVENT=FILE"},
        {{"--screenshot-on", "download-40=a.png"},
         "--screenshot-on: unknown event (tip, download-50, hand-over)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        std::string problem;
        EXPECT_FALSE(Parse(c.args, &problem));
        // The whole text is compared, so rewording a message in the parser means changing the
        // table too.
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(CommandLineTest, HelpIsAskedForWhateverElseTheLineHolds) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--demo", "--help"}, {"--window", "--help"},
          {"--settings", "--help"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::optional<CommandLine> line = Parse(args);
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->help);
    }
    EXPECT_FALSE(Parse({"--demo"})->help);
}

TEST(CommandLineTest, TheHelpListsEveryExitStatus) {
    const std::string help = CommandLine::Help();
    EXPECT_TRUE(help.starts_with("usage: launcher-host [--settings FILE]")) << help;
    for (const char* line : {"\n  0        the game took the hand-over\n", "\n  3        the player quit",
                             "\n  4        the repair ended the run", "\n  5        the app sent the player to the store",
                             "\n  6        --auto gave up", "\n  7        another launcher-host holds",
                             "\n  8        the persistent-data folder is unusable", "\n  128+N    stopped by signal N"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
}

}  // namespace
