/*
 * Forwards typed preference calls straight to the engine's store and can offer the same operations
 * to the UI kit as a table of functions. Start-up takes two steps: RegisterStartup only queues a
 * hook, and InstallInUIKit later fills the table and hands it over. The class holds no state, so
 * values written here and values BaseUtil writes directly share one set of keys.
 */
#include "ThirdParty/Util/BasePlayerPrefs.h"

#include "Platform/Engine/Player.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/UIKit/UIPlayerPrefs.h"

namespace ThirdParty {

// The Engine:: qualifier matters here and below: a bare PlayerPrefs would name this class, and the
// call would recurse.
void PlayerPrefs::SetInt(const std::string& key, int32_t value) { Engine::PlayerPrefs::SetInt(key, value); }

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
    return Engine::PlayerPrefs::GetInt(key, defaultValue);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Engine::PlayerPrefs::SetString(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Engine::PlayerPrefs::GetString(key, defaultValue);
}

void PlayerPrefs::SetFloat(const std::string& key, float value) { Engine::PlayerPrefs::SetFloat(key, value); }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Engine::PlayerPrefs::GetFloat(key, defaultValue);
}

// With no key prefix to narrow it, this also erases the strings BaseUtil stored.
void PlayerPrefs::DeleteAll() { Engine::PlayerPrefs::DeleteAll(); }

void PlayerPrefs::DeleteKey(const std::string& key) { Engine::PlayerPrefs::DeleteKey(key); }

bool PlayerPrefs::HasKey(const std::string& key) { return Engine::PlayerPrefs::HasKey(key); }

void PlayerPrefs::Save() { Engine::PlayerPrefs::Save(); }

void PlayerPrefs::InstallInUIKit() {
    UIPlayerPrefs::Store store;
    store.getInt = &PlayerPrefs::GetInt;
    store.setInt = &PlayerPrefs::SetInt;
    store.getString = &PlayerPrefs::GetString;
    store.setString = &PlayerPrefs::SetString;
    store.getFloat = &PlayerPrefs::GetFloat;
    store.setFloat = &PlayerPrefs::SetFloat;
    store.hasKey = &PlayerPrefs::HasKey;
    store.deleteKey = &PlayerPrefs::DeleteKey;
    // The table is handed over only after its eight entries are set.
    UIPlayerPrefs::Install(store);
}

void PlayerPrefs::RegisterStartup() {
    Engine::Player::Instance().AddStartupHook(Engine::StartupPhase::AfterAssembliesLoaded,
                                              "ThirdParty.PlayerPrefs.InstallInUIKit",
                                              &PlayerPrefs::InstallInUIKit);
}

}  // namespace ThirdParty
