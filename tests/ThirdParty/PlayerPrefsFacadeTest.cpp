/*
 * Checks that the ThirdParty PlayerPrefs facade passes reads, writes and deletes to the engine's
 * store under unchanged keys, and that the UI kit works through it once installed. In this
 * namespace the bare name PlayerPrefs means the facade, and Engine::PlayerPrefs the store behind
 * it. Installing fills the kit's table of function pointers, either directly or through a startup
 * hook that runs during boot.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Engine/Player.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/UIKit/Localization.h"
#include "Platform/UIKit/UIPlayerPrefs.h"
#include "ThirdParty/Util/BasePlayerPrefs.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "tests/ThirdParty/ServicesHarness.h"

namespace ThirdParty {
namespace {

class PlayerPrefsFacadeTest : public TestSupport::ServicesHarness {};

TEST_F(PlayerPrefsFacadeTest, ValuesPassThroughToTheEngine) {
    EXPECT_EQ(PlayerPrefs::GetInt("languageIndex", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetString("name", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.5f), 0.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey("languageIndex"));

    PlayerPrefs::SetInt("languageIndex", 3);
    PlayerPrefs::SetString("name", "\u6d4b\u8bd5");
    PlayerPrefs::SetFloat("volume", 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("languageIndex", 9), 3);
    EXPECT_EQ(PlayerPrefs::GetString("name", "d"), "\u6d4b\u8bd5");
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.5f), 0.25f);
    EXPECT_TRUE(PlayerPrefs::HasKey("languageIndex"));
    // No prefix: the engine sees the very same keys.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("languageIndex", 0), 3);
    // A key holding another type gives the default, as the engine does.
    EXPECT_EQ(PlayerPrefs::GetInt("name", 4), 4);

    PlayerPrefs::DeleteKey("name");
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    // Deleting one key leaves the others alone.
    EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
}

TEST_F(PlayerPrefsFacadeTest, DeleteAllAlsoRemovesTheEncipheredAccountId) {
    // Enciphered values share the store with plain ones, so DeleteAll also clears what was not
    // written through the facade. Loading then finds no key and gives the default.
    BaseUtil::SaveEncryptString("mossbrewaccountid", "player-42");
    PlayerPrefs::SetInt("languageIndex", 3);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("mossbrewaccountid"));
    EXPECT_FALSE(PlayerPrefs::HasKey("languageIndex"));
    EXPECT_EQ(BaseUtil::LoadDecryptString("mossbrewaccountid", "none"), "none");
}

TEST_F(PlayerPrefsFacadeTest, SaveWritesTheStoreNow) {
    PlayerPrefs::SetInt("languageIndex", 3);
    // Setting a value changes memory only; the file appears with Save.
    EXPECT_FALSE(std::filesystem::exists(persistentDataPath / Engine::PlayerPrefs::kStoreFileName));
    PlayerPrefs::Save();
    EXPECT_TRUE(std::filesystem::exists(persistentDataPath / Engine::PlayerPrefs::kStoreFileName));
    // Reading the store again shows that the 3 comes from the file and not from memory.
    Engine::PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("languageIndex", 0), 3);
}

TEST_F(PlayerPrefsFacadeTest, InstalledInTheKitItServesTheKitsPreferences) {
    EXPECT_TRUE(UIPlayerPrefs::usesEngineStore());
    PlayerPrefs::InstallInUIKit();
    EXPECT_FALSE(UIPlayerPrefs::usesEngineStore());
    const UIPlayerPrefs::Store store = UIPlayerPrefs::installed();
    // The slots are compared by address, so even a wrapper that behaves the same would fail.
    EXPECT_EQ(store.getString, &PlayerPrefs::GetString);
    EXPECT_EQ(store.setString, &PlayerPrefs::SetString);
    EXPECT_EQ(store.getInt, &PlayerPrefs::GetInt);
    EXPECT_EQ(store.setInt, &PlayerPrefs::SetInt);
    EXPECT_EQ(store.getFloat, &PlayerPrefs::GetFloat);
    EXPECT_EQ(store.setFloat, &PlayerPrefs::SetFloat);
    EXPECT_EQ(store.hasKey, &PlayerPrefs::HasKey);
    EXPECT_EQ(store.deleteKey, &PlayerPrefs::DeleteKey);

    // The localisation's language goes through the facade under its own key.
    Localization::Set("English", {{"Yes", "Yes"}});
    EXPECT_EQ(PlayerPrefs::GetString("Language", ""), "English");
}

TEST_F(PlayerPrefsFacadeTest, TheStartupHookInstallsItBeforeTheFirstSceneWakes) {
    // Starts as false, so the test also fails if the scene never wakes.
    bool facadeAtWake = false;
    Engine::SceneManager::RegisterScene(
        "Launch", [&facadeAtWake] { facadeAtWake = !UIPlayerPrefs::usesEngineStore(); });
    PlayerPrefs::RegisterStartup();
    // Registering only queues the installation; the kit stays on the engine store until Boot runs
    // the hook. RegisterStartup therefore has to come before Boot.
    EXPECT_TRUE(UIPlayerPrefs::usesEngineStore());
    Engine::Player::Instance().Boot("Launch");
    EXPECT_TRUE(facadeAtWake);
    EXPECT_EQ(UIPlayerPrefs::installed().getString, &PlayerPrefs::GetString);
}

}  // namespace
}  // namespace ThirdParty
