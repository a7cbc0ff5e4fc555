/*
 * Loads the SDK settings asset on demand, copies its JSON values into a settings object and shares
 * that object between callers. The asset is cached beside the object because its validity decides
 * whether the copy may still be used. Reading is lenient, as a badly typed value only logs a
 * warning, while the check for required values happens on each request for the shared instance.
 */
#include "Velkin/Runtime/Core/Configuration.h"

#include <fmt/format.h>

#include <stdexcept>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Resources.h"
#include "Velkin/Runtime/Core/FileNotFoundException.h"
#include "Velkin/Runtime/Model/Options/Endpoint.h"

namespace Velkin {

namespace {

// Both pointers are set together and cleared together, so a present `settings` implies that
// `asset` was loaded with it.
struct Cache {
    std::shared_ptr<Engine::SettingsAsset> asset;
    std::shared_ptr<Configuration> settings;
};

Cache& TheCache() {
    // Built on first use, so it does not depend on the initialization order of other static
    // objects.
    static Cache cache;
    return cache;
}

// An asset that states no type is accepted; one naming a different type is treated like a missing
// asset.
bool IsConfigurationAsset(const Engine::SettingsAsset& asset) {
    const std::string type = asset.typeName();
    return type.empty() || type == "Configuration" || type == "Velkin.Configuration";
}

void ReadText(const nlohmann::json& data, const char* key, std::optional<std::string>& property) {
    auto found = data.find(key);
    if (found == data.end()) return;
    if (found->is_null()) {
        // An explicit null clears the default, unlike a missing key. With "Endpoint": null the
        // endpoint becomes absent and Instance throws, while leaving the key out keeps
        // EndpointChina().
        property.reset();
    } else if (found->is_string()) {
        property = found->get<std::string>();
    } else {
        Engine::Debug::LogWarning(fmt::format("[VelkinSDK] {}: {} is not a text; its default is kept",
                                              Configuration::ConfigName, key));
    }
}

// A flag has no absent state, so null is handled like 1 or "true": it logs a warning and leaves
// the default.
void ReadFlag(const nlohmann::json& data, const char* key, bool& property) {
    auto found = data.find(key);
    if (found == data.end()) return;
    if (found->is_boolean()) {
        property = found->get<bool>();
    } else {
        Engine::Debug::LogWarning(fmt::format("[VelkinSDK] {}: {} is not a boolean; its default is kept",
                                              Configuration::ConfigName, key));
    }
}

bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

std::string Configuration::EndpointChina() { return Velkin::Endpoint::CHINA(); }

std::string Configuration::GetConfigPath() {
    return fmt::format("Assets/{}/Resources/{}.asset", ConfigRootFolder, ConfigName);
}

// Callers that already hold the shared settings keep their object; the next Instance call loads a
// new one.
void Configuration::ResetForTests() { TheCache() = Cache(); }

// Required values are not checked here, so a caller using this directly can get settings that
// Instance would reject.
Configuration Configuration::FromAsset(const Engine::SettingsAsset& asset) {
    Configuration settings;
    const nlohmann::json& data = asset.data();
    ReadText(data, "GameId", settings.GameId);
    ReadText(data, "PublishableKey", settings.PublishableKey);
    ReadText(data, "Endpoint", settings.Endpoint);
    ReadFlag(data, "EnableIOSPostBuild", settings.EnableIOSPostBuild);
    ReadText(data, "IOSVelkinSDK", settings.IOSVelkinSDK);
    ReadFlag(data, "EnableKeepRenderingOnPause", settings.EnableKeepRenderingOnPause);
    ReadText(data, "WindowsVelkinSDKJsonPath", settings.WindowsVelkinSDKJsonPath);
    return settings;
}

std::shared_ptr<Configuration> Configuration::Instance() {
    Cache& cache = TheCache();
    if (!cache.settings || !Engine::Object::IsValid(cache.asset.get())) {
        // The old pair is dropped before loading, so a failed reload ends in the exception below
        // and not in stale settings. The failure itself is not cached, and the next call tries the
        // load again.
        cache = Cache();
        std::shared_ptr<Engine::SettingsAsset> asset =
            Engine::Resources::Load<Engine::SettingsAsset>(ConfigName);
        if (asset && IsConfigurationAsset(*asset)) {
            cache.asset = asset;
            cache.settings = std::make_shared<Configuration>(FromAsset(*asset));
        }
    }
    if (!cache.settings) {
        throw Core::FileNotFoundException(
            "The VelkinSDKSettings asset was not found. Please Open Menu: VelkinSDK/Wizard");
    }
    // Checked on every call, so an incomplete asset keeps failing instead of passing silently
    // once it is cached.
    const Configuration& settings = *cache.settings;
    if (IsNullOrEmpty(settings.GameId)) {
        throw std::invalid_argument("The Game Id of VelkinSDKSettings cannot be null or empty");
    }
    if (IsNullOrEmpty(settings.PublishableKey)) {
        throw std::invalid_argument("The PublishableKey of VelkinSDKSettings cannot be null or empty");
    }
    if (IsNullOrEmpty(settings.Endpoint)) {
        throw std::invalid_argument("The Endpoint of VelkinSDKSettings cannot be null or empty");
    }
    return cache.settings;
}

}  // namespace Velkin

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Sdk, "Configuration",
                                       &Velkin::Configuration::ResetForTests};

}  // namespace
