/*
 * Checks the packaged game files from the build tree against the modules they were made from, then
 * runs them. The bytes of eg1 are unscrambled in a copy, loaded as an assembly, and driven through
 * GameManager by method name: CreateNew records a call and LastCall reads the record back as text.
 * The tp1 file is split into metadata blocks that are handed to the runtime one by one. The tests
 * that count loaded assemblies or list loaded metadata need a runtime with nothing loaded before
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/GamePackager.h"
#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/GameDllScrambler.h"
#include "Platform/HotUpdate/HotUpdateException.h"
#include "Platform/HotUpdate/MetadataBlockFile.h"
#include "Platform/HotUpdate/RuntimeApi.h"
#include "tests/support/EngineTestBase.h"

namespace {

using HotUpdate::Assembly;
using HotUpdate::HotUpdateException;
using HotUpdate::LoadImageErrorCode;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector rather than an error, so a wrong path shows
// up only in the checks that follow.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The files the build step wrote into the build tree.
class GamePackagerTest : public TestSupport::EngineTestBase {
protected:
    const Bytes eg1 = ReadAll(GAME_PACKAGE_DIR "/eg1.bin");
    const Bytes tp1 = ReadAll(GAME_PACKAGE_DIR "/tp1.bin");

    // Apply changes the bytes in place, so it works on a copy and eg1 stays scrambled for
    // comparisons.
    Bytes Unscrambled() const {
        Bytes bytes = eg1;
        HotUpdate::GameDllScrambler().Apply(bytes);
        return bytes;
    }
};

TEST_F(GamePackagerTest, Eg1IsTheModuleScrambled) {
    // Guards the comparison below: if both files were unreadable, two empty vectors could compare
    // equal.
    ASSERT_FALSE(eg1.empty());
    EXPECT_EQ(Unscrambled(), ReadAll(GAME_MODULE_FILE));
    EXPECT_NE(eg1, ReadAll(GAME_MODULE_FILE));
}

TEST_F(GamePackagerTest, ScrambledBytesDoNotLoad) {
    try {
        Assembly::Load(eg1);
        // Reached only when Load returns normally; without it the test would pass with no
        // exception at all.
        ADD_FAILURE() << "the scrambled module loaded";
    } catch (const HotUpdateException& e) {
        EXPECT_EQ(e.Error(), HotUpdate::HotUpdateError::BadImage);
    }
}

TEST_F(GamePackagerTest, TheUnscrambledGameRecordsTheHandOver) {
    const auto assembly = Assembly::Load(Unscrambled());
    EXPECT_NE(assembly->GetName().find("EngineGame"), std::string::npos);
    const HotUpdate::Type* game = assembly->GetType("GameManager");
    ASSERT_NE(game, nullptr);
    game->GetMethod("CreateNew")
        ->Invoke({1012, 703, "1.0,https://store,,,conf,update,abc,Load failed", "1;S1;u"});
    // The server text "1;S1;u" contains the separator itself and is recorded unescaped, so the
    // record can be compared as a whole but not split reliably at semicolons.
    EXPECT_EQ(
        game->GetMethod("LastCall")->Invoke({}).AsString(),
        "resVersion=1012;platform=703;launch=1.0,https://store,,,conf,update,abc,Load failed;server=1;S1;u;"
        "calls=1");
    // A second hand-over on the same assembly is recorded on top of the first.
    game->GetMethod("CreateNew")->Invoke({1013, 0, "", ""});
    // The values are replaced by those of the second call, and only the counter carries over, from
    // 1 to 2.
    EXPECT_EQ(game->GetMethod("LastCall")->Invoke({}).AsString(),
              "resVersion=1013;platform=0;launch=;server=;calls=2");
}

TEST_F(GamePackagerTest, AReloadOfTheSameBytesStartsAFreshGame) {
    const Bytes bytes = Unscrambled();
    Assembly::Load(bytes)->GetType("GameManager")->GetMethod("CreateNew")->Invoke({1, 0, "", ""});
    const auto again = Assembly::Load(bytes);
    // The first load recorded a call, yet this one reports an empty string: each load has its own
    // game state, even for identical bytes.
    EXPECT_EQ(again->GetType("GameManager")->GetMethod("LastCall")->Invoke({}).AsString(), "");
    // Both loads count, although the result of the first was not kept in a variable.
    EXPECT_EQ(Assembly::GetLoadedAssemblies().size(), 2u);
}

TEST_F(GamePackagerTest, Tp1BlocksAreWholeMetadataImages) {
    const auto contents = HotUpdate::MetadataBlockFile::Read(tp1);
    // No stop reason means the reader got through the file without breaking off early; a damaged
    // tail would otherwise go unnoticed behind good blocks.
    EXPECT_FALSE(contents.stop.has_value());
    ASSERT_EQ(contents.blocks.size(), GamePackager::MetadataAssemblies().size());
    for (const auto block : contents.blocks) {
        EXPECT_EQ(HotUpdate::RuntimeApi::LoadMetadataForAOTAssembly(block,
                                                                    HotUpdate::HomologousImageMode::SuperSet),
                  LoadImageErrorCode::OK);
    }
    EXPECT_EQ(HotUpdate::RuntimeApi::LoadedMetadataAssemblies(), GamePackager::MetadataAssemblies());
    // Building the metadata file again must give the same bytes, so the packaged file matches what
    // the packager produces now.
    EXPECT_EQ(tp1, GamePackager::MetadataFile());
}

}  // namespace

// The newer build the demo's update package brings: the same entry type, its own edition.
TEST_F(GamePackagerTest, TheUpdateBuildIsTheSameGameInANewerEdition) {
    Bytes update = ReadAll(GAME_UPDATE_PACKAGE_DIR "/eg1.bin");
    ASSERT_FALSE(update.empty());
    EXPECT_NE(update, eg1);
    HotUpdate::GameDllScrambler().Apply(update);
    EXPECT_EQ(update, ReadAll(GAME_UPDATE_MODULE_FILE));
    // The results of Load are not stored, so these type pointers rely on the assemblies staying
    // loaded. Both define GameManager, and asking each assembly for its own type keeps the two
    // editions apart.
    const HotUpdate::Type* newer = Assembly::Load(update)->GetType("GameManager");
    const HotUpdate::Type* own = Assembly::Load(Unscrambled())->GetType("GameManager");
    ASSERT_NE(newer, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetMethod("Edition")->Invoke({}).AsString(), "1");
    EXPECT_EQ(newer->GetMethod("Edition")->Invoke({}).AsString(), "2");
    newer->GetMethod("CreateNew")->Invoke({1001, 701, "", ""});
    // The count starts at 1 in the newer build, with the older one loaded beside it.
    EXPECT_EQ(newer->GetMethod("LastCall")->Invoke({}).AsString(),
              "resVersion=1001;platform=701;launch=;server=;calls=1");
}
