#pragma once

// The SDK's settings: the settings asset "VelkinSDKSettings" of the resources folder (a JSON
// settings asset, "VelkinSDKSettings.json"), read once and cached.
//
//   {"$type": "Velkin.Configuration", "GameId": "g-1", "PublishableKey": "pk-1",
//    "Endpoint": "https://...", "EnableKeepRenderingOnPause": false}
//
//   std::shared_ptr<Velkin::Configuration> settings = Velkin::Configuration::Instance();
//
// Instance: the first call loads the asset (an asset whose "$type" names another class counts
// as missing) and caches it; later calls return the same object until the engine destroys the
// asset, after which the next call loads it again. Every call, cached or not, then checks the
// three required values and raises std::invalid_argument for the first that is absent or empty
// (game id, publishable key, endpoint; white space passes). A missing asset raises
// Core::FileNotFoundException on every call. A stored value of the wrong JSON kind keeps the
// property's default and logs a warning that names the property (never its value).
//
// The publishable key is a secret: nothing here logs it.
//
// Threading: main thread. Process-wide state: the cached settings, restored by `ResetForTests()`.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {
class SettingsAsset;
}

namespace Velkin {

class Configuration {
public:
    static constexpr std::string_view ConfigRootFolder = "VelkinSDK";
    static constexpr std::string_view ConfigName = "VelkinSDKSettings";

    // The publisher API host for mainland China (Endpoint::CHINA), the default of `Endpoint`.
    static std::string EndpointChina();
    static std::shared_ptr<Configuration> Instance();
    // "Assets/VelkinSDK/Resources/VelkinSDKSettings.asset", where the authoring tools keep it.
    static std::string GetConfigPath();
    static void ResetForTests();

    // Reads the properties from a settings asset's object; missing keys keep the defaults.
    static Configuration FromAsset(const Engine::SettingsAsset& asset);

    std::optional<std::string> GameId;
    std::optional<std::string> PublishableKey;
    std::optional<std::string> Endpoint = EndpointChina();
    bool EnableIOSPostBuild = true;
    std::optional<std::string> IOSVelkinSDK;
    bool EnableKeepRenderingOnPause = false;
    std::optional<std::string> WindowsVelkinSDKJsonPath;
};

}  // namespace Velkin
