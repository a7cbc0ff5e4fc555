#pragma once

// Named assets loaded from the app's resources folder (`Application::resourcesPath()`).
//
//   std::shared_ptr<Engine::TextAsset> strings = Engine::Resources::Load<Engine::TextAsset>("UIString");
//   std::shared_ptr<Engine::SettingsAsset> settings =
//   Engine::Resources::Load<Engine::SettingsAsset>("SDK/Settings");
//
// Names are relative paths without extension, "/" between folders. A text asset is the first of
// "<name>.txt", "<name>.json", "<name>.xml", "<name>.bytes" that exists, its bytes unchanged. A
// settings asset is "<name>.json" holding a JSON object. A name never leaves the folder: absolute
// names, empty, "." and ".." segments, and files that resolve (through links) outside the folder
// are refused with a warning and load nothing. A missing asset loads nothing, silently.
//
// Identity and lifetime: an asset is an engine object. Loading the same name again returns the
// same object until the engine destroys it (`Object::Destroy`, `UnloadAsset`, or `ResetForTests`). A
// destroyed asset keeps its memory for whoever still holds it, but is no longer alive
// (`Object::IsValid` is false), and the next load of its name makes a new object. A holder that
// caches an asset therefore checks it before use:
//
//   if (!Engine::Object::IsValid(cached.get())) cached =
//   Engine::Resources::Load<Engine::SettingsAsset>(name);
//
// Threading: main thread only.

#include "Platform/Engine/Object.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

// Base of every loadable asset. Destroying it (`Object::Destroy`, `Resources::UnloadAsset`) takes it
// out of the resources cache; its memory stays with whoever still holds it.
class Asset : public Object {
public:
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

protected:
    explicit Asset(std::string name) : Object(std::move(name)) {}
    void DestroyNow() override;
};

class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::string contents) : Asset(std::move(name)), contents_(std::move(contents)) {}

    // The file's bytes as text (no byte-order mark or line-end handling).
    const std::string& text() const { return contents_; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(contents_.data()), contents_.size()};
    }

private:
    std::string contents_;
};

class SettingsAsset final : public Asset {
public:
    SettingsAsset(std::string name, nlohmann::json data) : Asset(std::move(name)), data_(std::move(data)) {}

    // The stored object, as written in the file.
    const nlohmann::json& data() const { return data_; }
    // The optional top-level "$type" text naming the settings class the asset was made for; empty
    // when absent. Lets a reader refuse an asset of the right name but the wrong kind.
    std::string typeName() const;

private:
    nlohmann::json data_;
};

class Resources {
public:
    // Defined for TextAsset and SettingsAsset. Returns null when the asset is missing, the name is
    // refused, the file cannot be read, or (settings) it is not a JSON object.
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view name);

    // Destroys the asset object: it is no longer alive and leaves the cache.
    static void UnloadAsset(Asset& asset);

    // Destroys every loaded asset and empties the cache.
    static void ResetForTests();
};

template <>
std::shared_ptr<TextAsset> Resources::Load<TextAsset>(std::string_view name);
template <>
std::shared_ptr<SettingsAsset> Resources::Load<SettingsAsset>(std::string_view name);

}  // namespace Engine
