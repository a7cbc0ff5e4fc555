/*
 * Covers the checker at three levels: the layer table parsed from markdown held in strings, the
 * CMake parser on an inline script, and complete runs over fixture trees below
 * LAYER_CHECK_FIXTURES. Problem lists are compared as a whole, so a missing, extra or reordered
 * entry fails a test. The table tests loop over case arrays and use SCOPED_TRACE so that a failure
 * names its case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/layers/CMakeScript.h"
#include "tests/layers/LayerChecker.h"
#include "tests/layers/LayerTable.h"

namespace {

using Layers::CMakeScript;
using Layers::LayerChecker;
using Layers::LayerTable;

// The tables under Commands and After are decoys that must not add rows. The Layout rows vary on
// purpose in form: two folders in one cell, names with and without a trailing slash, a parent name
// with no row of its own (Platform), library names that are no folders, and both "all" and "All
// above".
const char* const kTable = R"(# Tree

## Commands

| Folder | May use |
|---|---|
| `Elsewhere/` | all |

## Layout

| Folder | What lives there | May use |
|---|---|---|
| `Platform/Engine/` | engine | standard library, fmt |
| `Platform/Java/` | bridge | `Platform/Engine` |
| `Platform/Crypto/` | crypto | OpenSSL |
| `Platform/CrashReport/`, `Platform/Analytics/` | clients | `Platform/Engine/` |
| `Sdk/Model/` | records | `Platform` |
| `Sdk/Core/` | services | `Sdk/Model`, `Platform` |
| `Sdk/` | facade | `Sdk/Core`, `Sdk/Model`, `Platform` |
| `Launcher/` | boot | All above |
| `tests/` | tests | all |

## After
| `Later/` | not part of the table | all |
)";

LayerTable ParsedTable() {
    std::vector<std::string> problems;
    LayerTable table = LayerTable::Parse(kTable, "README.md", problems);
    // Library names such as fmt and OpenSSL must not be taken for misspelt folders, so parsing the
    // sample has to give no problems. EXPECT records a failure in the calling test and still
    // returns the table.
    EXPECT_EQ(problems, std::vector<std::string>{});
    return table;
}

TEST(LayerTableTest, AllowsWhatTheMayUseColumnNames) {
    const LayerTable table = ParsedTable();
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // Each pair is a direction of its own: Sdk may use Sdk/Core, while the reverse is refused.
    const Case cases[] = {
        {"Platform/Java", "Platform/Engine", true},
        {"Platform/Engine", "Platform/Java", false},          // upward
        {"Platform/Java", "Platform/Crypto", false},          // sideways, not named
        {"Platform/Crypto", "Platform/Engine", false},        // a folder that uses nothing of ours
        {"Platform/Analytics", "Platform/Engine", true},      // both folders of a row share its column
        {"Platform/Analytics", "Platform/CrashReport", false},  // but not each other
        {"Sdk/Model", "Platform/Crypto", true},               // a name covers the folders below it
        {"Sdk/Model", "Sdk/Core", false},
        {"Sdk/Core", "Sdk/Model", true},
        {"Sdk", "Sdk/Core", true},
        {"Sdk/Core", "Sdk", false},
        {"Launcher", "Sdk/Core", true},                       // all above
        {"Launcher", "Platform/Engine", true},
        {"Launcher", "tests", false},
        {"tests", "Launcher", true},                          // all
        {"Sdk/Model", "Sdk/Model", true},
        {"Elsewhere", "Platform/Engine", false},              // only the Layout section counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(table.Allows(c.from, c.to), c.allowed);
    }
    // Only "all" makes a folder unchecked. "All above" still leaves Launcher limited to the rows
    // before it, which is why it may not use tests.
    EXPECT_TRUE(table.IsUnchecked("tests"));
    EXPECT_FALSE(table.IsUnchecked("Launcher"));
}

TEST(LayerTableTest, APathBelongsToTheLongestFolderThatHoldsIt) {
    const LayerTable table = ParsedTable();
    struct Case {
        const char* path;
        std::optional<std::string> folder;
    };
    // Sdk has its own row, so Sdk/Native falls back to it. Platform has none, so Platform/Net
    // belongs to no folder although its siblings do.
    const Case cases[] = {
        {"Sdk/Model/Results/Result.h", "Sdk/Model"},
        {"Sdk/Core/Log.h", "Sdk/Core"},
        {"Sdk/Facade.h", "Sdk"},
        {"Sdk/Native/Bridge.h", "Sdk"},
        {"Sdk", "Sdk"},
        {"SdkExtras/X.h", std::nullopt},  // whole path components only
        {"Platform/Net/Client.h", std::nullopt},
        {"Later/X.h", std::nullopt},
        {"fmt/format.h", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(table.FolderOf(c.path), c.folder);
    }
    // The result follows the order of the rows, and a row with two folders contributes both.
    EXPECT_EQ(table.FoldersUnder("Platform"),
              (std::vector<std::string>{"Platform/Engine", "Platform/Java", "Platform/Crypto",
                                        "Platform/CrashReport", "Platform/Analytics"}));
}

TEST(LayerTableTest, ATableThatCannotBeReadSaysWhere) {
    struct Case {
        const char* markdown;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"# Tree\n\n## Layout\n\n| Folder | May use |\n|---|---|\n"
         "| `A/` | — |\n| `B/` | `A`, `Platfrom` |\n",
         {"README.md:8: `Platfrom` in \"May use\" is no folder of the table"}},
        {"## Layout\n| Folder | What |\n|---|---|\n| `A/` | x |\n",
         {"README.md:2: the layout table needs a \"Folder\" and a \"May use\" column"}},
        {"## Layout\n| Folder | May use |\n|---|---|\n| A | — |\n| `B/` |\n",
         {"README.md:4: the row names no folder", "README.md:5: the row has too few cells",
          "README.md: no layout table under a \"## Layout\" heading"}},
        {"# Tree\n\n## Layers\n\n| Folder | May use |\n|---|---|\n| `A/` | — |\n",
         {"README.md: no layout table under a \"## Layout\" heading"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        std::vector<std::string> problems;
        // The returned table is ignored, since only the problems matter here.
        LayerTable::Parse(c.markdown, "README.md", problems);
        EXPECT_EQ(problems, c.problems);
    }
}

TEST(CMakeScriptTest, ArgumentsKeepTheirLinesWithoutCommentsOrQuotes) {
    // The script covers a commented-out command, a comment between arguments, a quoted argument, a
    // generator expression, nested parentheses, and a mixed-case name with a space before its
    // parenthesis.
    const std::vector<CMakeScript::Command> commands = CMakeScript::Parse(
        "# launcher_library(commented DEPS out)\n"
        "launcher_library(lib SOURCES a.cpp\n"
        "  DEPS one  # two\n"
        "       \"three\" ${VAR} $<TARGET_FILE:x>)\n"
        "if(NOT (A AND B))\n"
        "Target_Link_Libraries (lib PRIVATE four)\n");
    // ASSERT ends the test on a wrong count, because the lines below index the list up to 2.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].name, "launcher_library");
    EXPECT_EQ(commands[0].line, 2);
    std::vector<std::string> texts;
    std::vector<int> lines;
    for (const CMakeScript::Argument& argument : commands[0].arguments) {
        texts.push_back(argument.text);
        lines.push_back(argument.line);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"lib", "SOURCES", "a.cpp", "DEPS", "one", "three", "${VAR}",
                                                "$<TARGET_FILE:x>"}));
    EXPECT_EQ(lines, (std::vector<int>{2, 2, 2, 3, 3, 4, 4, 4}));
    // A nested parenthesis does not end the command.
    EXPECT_EQ(commands[1].name, "if");
    EXPECT_EQ(commands[2].name, "target_link_libraries");
    EXPECT_EQ(commands[2].arguments.back().text, "four");
    EXPECT_EQ(commands[2].arguments.back().line, 6);
}

// Each call builds its own checker, so no state passes between fixtures. Tests that need the
// counters build one themselves.
std::vector<std::string> Check(const std::string& fixture) {
    return LayerChecker(std::string(LAYER_CHECK_FIXTURES) + "/" + fixture).Run();
}

TEST(LayerCheckerTest, EveryPlantedBadEdgeIsReportedWithItsFileAndLine) {
    // Entries are in byte order of the path, so Kit/CMakeLists.txt comes before Kit/Util. The last
    // entry has no line number because it concerns the whole file. The entry for ../Facade.h
    // covers an include that is found only by resolving it beside the including file.
    EXPECT_EQ(Check("planted"),
              (std::vector<std::string>{
                  "App/Main.cpp:5: App may not include tests/support/Harness.h",
                  "Base/CMakeLists.txt:2: Base may not link harness (tests)",
                  "Crypto/Aes.h:3: Crypto may not include Base/Log.h",
                  "Java/Bridge.cpp:4: Java may not include Crypto/Aes.h",
                  "Java/CMakeLists.txt:3: Java may not link crypto (Crypto)",
                  "Kit/CMakeLists.txt:6: Kit may only gather its own folders, not link app (App)",
                  "Kit/Util/CMakeLists.txt:1: Kit/Util may not link kit_wrapper (Kit/Wrapper)",
                  "Kit/Util/Timer.cpp:4: Kit/Util may not include Kit/Wrapper/Wrapper.h",
                  "Sdk/Core/Json.cpp:3: Sdk/Core may not include ../Facade.h",
                  "Sdk/Model/Record.h:4: Sdk/Model may not include Sdk/Core/Json.h",
                  "Stray/Orphan.cpp: is in no folder of the layer table",
              }));
}

TEST(LayerCheckerTest, AllowedEdgesAreCountedAndNotReported) {
    // The checker is kept in a variable because its counters are read after Run. The refused
    // include is counted as well, which makes three with the two allowed ones.
    LayerChecker checker(std::string(LAYER_CHECK_FIXTURES) + "/one_bad_include");
    EXPECT_EQ(checker.Run(),
              std::vector<std::string>{"Util/Cipher.cpp:3: Util may not include Wrapper/Logger.h"});
    // Cipher.cpp's own header and Logger.h's include of it are ours and allowed.
    EXPECT_EQ(checker.IncludesChecked(), 3u);
    // Only links between two targets with a known place count, and this fixture has none.
    EXPECT_EQ(checker.LinksChecked(), 0u);
}

TEST(LayerCheckerTest, ATreeWithoutAReadmeHasNoTableToCheck) {
    // Base lies inside a tree that has a table, but only the README.md directly in the given root
    // is looked for, not one in a parent folder.
    EXPECT_EQ(Check("planted/Base"),
              std::vector<std::string>{"README.md: missing, so there is no layer table to check"});
}

}  // namespace
