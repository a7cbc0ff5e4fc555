#pragma once

// `ThirdParty::PlayerPrefs`: a named way to the engine's persistent preferences for the launcher
// and the game. Each operation passes its arguments unchanged to Engine::PlayerPrefs and returns
// its answer: no key prefix, no enciphering (that is BaseUtil), no caching, no error handling of
// its own. Not every caller goes through it yet: BaseUtil still calls Engine::PlayerPrefs
// directly. The UI kit reaches it through the kit's own preferences hook (UIPlayerPrefs), where
// the facade installs itself at start-up: the host calls RegisterStartup before the engine boots,
// and the first start-up phase installs it.
//
//   ThirdParty::PlayerPrefs::RegisterStartup();
//   ThirdParty::PlayerPrefs::SetInt("languageIndex", 3);
//   ThirdParty::PlayerPrefs::Save();
//
// Main thread only, as the engine's preferences are.

#include <cstdint>
#include <string>

namespace ThirdParty {

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key, int32_t defaultValue);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue);
    static void DeleteAll();
    static void DeleteKey(const std::string& key);
    static bool HasKey(const std::string& key);
    static void Save();

    // Makes the facade the UI kit's preferences.
    static void InstallInUIKit();
    // Registers InstallInUIKit as a start-up hook of the engine (after the assemblies load, before
    // any scene object wakes).
    static void RegisterStartup();
};

}  // namespace ThirdParty
